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


KINDS = {kind.__name__: kind for kind in (bulk, many, similar)}


def make(kind, folder, scale=1):
    for name, content in KINDS[kind](random.Random(1), scale):
        path = Path(folder, name)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
