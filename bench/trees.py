"""The trees that the benchmark burns. The same kind and scale always give the same bytes."""
import random
from pathlib import Path


def count(files, scale):
    """A small scale still leaves a file to burn."""
    return max(1, int(files * scale))


def bulk(rng, scale):
    """16 files of 64 MiB: sustained throughput."""
    for number in range(count(16, scale)):
        yield f"video_{number:03}.bin", rng.randbytes(64 << 20)


def many(rng, scale):
    """100,000 files of up to 4 KiB in 1,000 folders: the cost of an item."""
    for number in range(count(100_000, scale)):
        folder = f"d{number // 10_000:02}/sub{number // 100:04}"
        name = f"{rng.getrandbits(40):010x} note {number}.txt"
        yield f"{folder}/{name}", rng.randbytes(rng.randrange(4097))


def similar(rng, scale):
    """20,000 files in one folder whose short names all collide: the cost of naming."""
    for number in range(count(20_000, scale)):
        yield f"Holiday photograph {number:06}.jpeg", rng.randbytes(100)


SECTOR = 2048
IFO_SECTORS = 3


def be32(value):
    return value.to_bytes(4, "big")


def information_file(identifier, fields, tables):
    """An IFO of three sectors: its 32-bit fields by offset, and its tables by sector."""
    ifo = bytearray(IFO_SECTORS * SECTOR)
    ifo[0:12] = identifier
    ifo[0x1C:0x20] = be32(IFO_SECTORS - 1)
    for offset, value in fields.items():
        ifo[offset:offset + 4] = be32(value)
    for sector, table in tables.items():
        ifo[sector * SECTOR:sector * SECTOR + len(table)] = table
    return bytes(ifo)


def cell_table(sectors):
    """One cell over the first `sectors` sectors."""
    return (1).to_bytes(2, "big") + b"\0\0" + be32(19) + b"\0\1\1\0" + be32(0) + be32(sectors - 1)


def dvd(rng, scale):
    """A DVD-Video folder of 4 GB: a menu and one title set of four VOB files of 1 GiB."""
    vob_sectors = max(16, int(524287 * scale))
    menu_sectors = 64
    vobs = 4
    block = rng.randbytes(64 << 20)
    vob = (block * (vob_sectors * SECTOR // len(block) + 1))[:vob_sectors * SECTOR]
    vmg_end = 2 * IFO_SECTORS + menu_sectors
    titles = (1).to_bytes(2, "big") + b"\0\0" + be32(19) + b"\0\0\0\0\0\0\1\1" + be32(vmg_end)
    vmg = information_file(b"DVDVIDEO-VMG", {0x0C: vmg_end - 1, 0x3C: 1, 0xC0: IFO_SECTORS,
                                            0xC4: 1, 0xD8: 2},
                           {1: titles, 2: cell_table(menu_sectors)})
    title_sectors = vobs * vob_sectors
    vts = information_file(b"DVDVIDEO-VTS", {0x0C: 2 * IFO_SECTORS + title_sectors - 1,
                                            0xC4: IFO_SECTORS, 0xE0: 2},
                           {2: cell_table(title_sectors)})
    yield "VIDEO_TS/VIDEO_TS.IFO", vmg
    yield "VIDEO_TS/VIDEO_TS.VOB", block[:menu_sectors * SECTOR]
    yield "VIDEO_TS/VIDEO_TS.BUP", vmg
    yield "VIDEO_TS/VTS_01_0.IFO", vts
    for number in range(1, vobs + 1):
        yield f"VIDEO_TS/VTS_01_{number}.VOB", vob
    yield "VIDEO_TS/VTS_01_0.BUP", vts


KINDS = {kind.__name__: kind for kind in (bulk, many, similar, dvd)}


def make(kind, folder, scale=1):
    for name, content in KINDS[kind](random.Random(1), scale):
        path = Path(folder, name)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
