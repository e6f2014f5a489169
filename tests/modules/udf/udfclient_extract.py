#!/usr/bin/env python3
"""Extracts a UDF image with udfclient, which also reads virtual and sparable partitions:
udfclient_extract.py IMAGE FOLDER. Names beyond ASCII come out in a form of udfclient's own.
With --list in place of FOLDER, prints the size and the name of each entry of the root instead."""
import os
import shutil
import subprocess
import sys
import tempfile

IMAGE = os.path.abspath(sys.argv[1])
LISTS = sys.argv[2] == "--list"
# udfclient reports its troubles in its output, and still ends with 0.
TROUBLES = ("rror", "annot", "ailed", "nvalid", "orrupt")


def entries(lines):
    """Whether a folder, the size and the name of each entry in a listing's lines."""
    for line in lines:
        fields = line.rstrip("\n").split(None, 4)
        if len(fields) == 5 and fields[3].isdigit() and fields[4] not in (".", ".."):
            yield fields[0].startswith("d"), int(fields[3]), fields[4]


def run(commands, folder):
    """Runs the commands in the volume and answers the output. udfclient takes a second or two
    to end, so all is done in one run: the listing of the root that it prints first shows the
    volume, as a folder."""
    client = subprocess.Popen(["stdbuf", "-oL", "udfclient", "-b", "2048", IMAGE], cwd=folder,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace")
    output = []
    for line in client.stdout:
        output.append(line)
        if line.startswith("Directory listing of /"):
            break
    volumes = [name for is_folder, _, name in entries([client.stdout.readline()]) if is_folder]
    if len(volumes) != 1:
        client.kill()
        sys.exit(f"{IMAGE} shows no volume:\n" + "".join(output))
    script = "".join(command.format(volumes[0]) + "\n" for command in commands) + "quit\n"
    rest, _ = client.communicate(script, timeout=300)
    return volumes[0], "".join(output) + rest


if LISTS:
    _, output = run(['cd "{}"', "ls"], ".")
    listing = output.rsplit("Directory listing of", 1)[1].split("UDF>", 1)[0]
    for _, size, name in entries(listing.splitlines()[1:]):
        print(size, name)
    sys.exit()

target = sys.argv[2]
os.makedirs(target)
with tempfile.TemporaryDirectory(dir=target) as work:
    volume, output = run(['mget "{}"'], work)
    if any(trouble in output for trouble in TROUBLES):
        sys.exit(output)
    for name in os.listdir(os.path.join(work, volume)):
        shutil.move(os.path.join(work, volume, name), target)
