#!/usr/bin/env python3
"""Extracts a UDF image with libudfread: udfread_extract.py IMAGE FOLDER [BYTES_TO_SKIP]."""
import ctypes
import os
import sys
from ctypes import c_char_p, c_int, c_int64, c_size_t, c_ssize_t, c_void_p

FOLDER = 1


class Entry(ctypes.Structure):
    _fields_ = [("type", ctypes.c_uint), ("name", c_char_p)]


library = ctypes.CDLL("libudfread.so")


def function(name, result, *arguments):
    return ctypes.CFUNCTYPE(result, *arguments)(("udfread_" + name, library))


init = function("init", c_void_p)
open_image = function("open", c_int, c_void_p, c_char_p)
open_folder = function("opendir", c_void_p, c_void_p, c_char_p)
read_folder = function("readdir", c_void_p, c_void_p, ctypes.POINTER(Entry))
open_file = function("file_open", c_void_p, c_void_p, c_char_p)
seek_file = function("file_seek", c_int64, c_void_p, c_int64, c_int)
read_file = function("file_read", c_ssize_t, c_void_p, c_char_p, c_size_t)


def opened(handle, path):
    return handle or sys.exit(f"cannot open {path}")


def extract(volume, path, target):
    os.mkdir(target + path)
    folder = opened(open_folder(volume, path), path)
    entry = Entry()
    while read_folder(folder, entry):
        child = path + entry.name
        if entry.name == b"..":
            continue
        if entry.type == FOLDER:
            extract(volume, child + b"/", target)
            continue
        file = opened(open_file(volume, child), child)
        if len(sys.argv) > 3:
            seek_file(file, int(sys.argv[3]), os.SEEK_SET)
        buffer = ctypes.create_string_buffer(1 << 16)
        with open(target + child, "wb") as output:
            while (count := read_file(file, buffer, len(buffer))) > 0:
                output.write(buffer.raw[:count])


volume = init()
opened(open_image(volume, os.fsencode(sys.argv[1])) == 0, sys.argv[1])
extract(volume, b"/", os.fsencode(sys.argv[2]))
