#!/usr/bin/env python3
"""Puts the page together (host/web/CMakeLists.txt runs it; so does the browser test, to make a
changed build): the game's code, its data in two packages, the page's files, the app icons and
the offline worker, every file the game needs named by its content, with compressed twins.

    make_site.py --code DIR --tree DIR --icons DIR --page DIR --launch-files FILE
                 --packager FILE_PACKAGER [--brotli BROTLI] [--scripts FILE ...] --out SITE

- The asset tree goes into two data packages: launch.HASH.data with what the launch and the
  splash open (--launch-files), which the game waits for, and game.HASH.data with the rest,
  which comes while the splash plays (docs/web-host.md).
- Every file of the game but index.html and the manifest is named NAME.HASH.EXT (the first 12
  hex digits of its SHA-256), so a host may keep it for ever and two builds never share a
  name for different bytes. The build's version is the hash of all of them together.
- sw.js, the offline worker, carries the version and the list of files with their SHA-256: it
  keeps them in a cache named bellhop-VERSION (docs/web-host.md, "Offline").
- Files that compress get twins: NAME.gz always, NAME.br where Debian's brotli is there;
  host/web/serve.py and the nginx configuration send them with Content-Encoding.
- The QA scripts go to scripts/ (fetched over the network only, never cached by the worker).

The site is made beside SITE and moved into place whole. Prints what a first visit downloads
(and writes it to SITE.summary).
"""

import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HASH_DIGITS = 12
COMPRESSIBLE = (".html", ".js", ".css", ".wasm", ".data", ".webmanifest", ".json", ".svg")
# A twin is kept only when it saves at least this share of the file.
TWIN_SAVES = 0.05


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, sha256(data)[:HASH_DIGITS], ext)


class Site:
    def __init__(self, folder):
        self.folder = folder
        self.files = {}  # site path -> bytes, every file the game needs (precached)
        self.names = {}  # the name a file is built under -> its site path

    def add(self, name, data, hashed=True, folder=""):
        path = os.path.join(folder, hashed_name(name, data) if hashed else name)
        self.files[path] = data
        self.names[os.path.join(folder, name)] = path
        return path

    def write(self, path, data):
        full = os.path.join(self.folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def launch_patterns(list_file):
    patterns = []
    for line in read(list_file).decode().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            patterns.append(line)
    return patterns


def split_tree(tree, patterns):
    """(launch files, game files): paths relative to the tree, sorted (the packages' order is
    the build's, not the file system's)."""
    launch, game = [], []
    for folder, dirs, files in os.walk(tree):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in files:
            if name.startswith("."):
                continue
            rel = os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/")
            wanted = any(rel == p or (p.endswith("/") and rel.startswith(p)) for p in patterns)
            (launch if wanted else game).append(rel)
    missing = [p for p in patterns if not any(r == p or (p.endswith("/") and r.startswith(p)) for r in launch)]
    if missing:
        sys.exit("make_site: the launch files %s are not in the tree %s" % (", ".join(missing), tree))
    return sorted(launch), sorted(game)


def package(site, work, packager, tree, files, name):
    """One data package of `files` (at /assets/...) and its loader, added to the site under
    hashed names; returns (data path, loader path) in the site."""
    data_file = os.path.join(work, name + ".data")
    loader_file = os.path.join(work, name + "-data.js")
    args = [sys.executable, packager, data_file, "--js-output=" + loader_file, "--no-node"]
    args += ["--preload", ] + ["%s@/assets/%s" % (os.path.join(tree, rel), rel) for rel in files]
    # file_packager takes one --preload before a list of files.
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("make_site: file_packager: " + done.stderr[-2000:])
    data = read(data_file)
    data_path = site.add(name + ".data", data)
    loader = read(loader_file).decode()
    # The loader names the package as it was built; here it is the hashed name, and the random
    # id file_packager gives each package (for a cache this page does not use) is the content's.
    loader, found = re.subn(r"var REMOTE_PACKAGE_BASE = '[^']*';",
                            "var REMOTE_PACKAGE_BASE = '%s';" % data_path, loader)
    if found != 1:
        sys.exit("make_site: the package loader of %s does not name its package as expected" % name)
    loader = re.sub(r"var PACKAGE_NAME = '[^']*';", "var PACKAGE_NAME = '%s';" % data_path, loader)
    loader = re.sub(r'"package_uuid": "[^"]*"', '"package_uuid": "%s"' % sha256(data), loader)
    loader_path = site.add(name + "-data.js", loader.encode())
    return data_path, loader_path


def twins(folder, brotli):
    """NAME.gz and NAME.br beside every file that compresses."""
    for here, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(here, name)
            if not name.endswith(COMPRESSIBLE):
                continue
            raw = read(path)
            squeezed = gzip.compress(raw, compresslevel=9, mtime=0)
            if len(squeezed) <= (1 - TWIN_SAVES) * len(raw):
                with open(path + ".gz", "wb") as f:
                    f.write(squeezed)
            if brotli:
                subprocess.run([brotli, "--quality=11", "--force", "--output=" + path + ".br", path], check=True)
                if os.path.getsize(path + ".br") > (1 - TWIN_SAVES) * len(raw):
                    os.remove(path + ".br")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--code", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--launch-files", required=True)
    parser.add_argument("--packager", required=True)
    parser.add_argument("--brotli", default="")
    parser.add_argument("--scripts", nargs="*", default=[])
    parser.add_argument("--out", required=True)
    opts = parser.parse_args()

    out = os.path.abspath(opts.out)
    building = out + ".new"
    shutil.rmtree(building, ignore_errors=True)
    work = os.path.join(building, ".work")
    os.makedirs(work)
    site = Site(building)

    # The code, the data, the page's own files, the icons.
    site.add("bellhop.wasm", read(os.path.join(opts.code, "bellhop.wasm")))
    site.add("bellhop.js", read(os.path.join(opts.code, "bellhop.js")))
    launch, game = split_tree(opts.tree, launch_patterns(opts.launch_files))
    package(site, work, opts.packager, opts.tree, launch, "launch")
    package(site, work, opts.packager, opts.tree, game, "game")
    for name in ("style.css", "page.js", "host-stand-in.js"):
        site.add(name, read(os.path.join(opts.page, name)))
    for name in sorted(os.listdir(opts.icons)):
        if name.endswith(".png"):
            site.add(name, read(os.path.join(opts.icons, name)), folder="icons")

    manifest = read(os.path.join(opts.page, "manifest.webmanifest")).decode()
    manifest = re.sub(r"@([\w./-]+)@", lambda m: site.names[m.group(1)], manifest)
    json.loads(manifest)  # a broken template stops the build, not the browser's install
    site.add("manifest.webmanifest", manifest.encode(), hashed=False)

    listed = sorted(site.files)
    version = sha256("".join("%s %s\n" % (p, sha256(site.files[p])) for p in listed).encode())[:HASH_DIGITS]
    build = {"version": version, "files": {name: path for name, path in site.names.items()},
             "sizes": {name: len(site.files[path]) for name, path in site.names.items()}}
    index = read(os.path.join(opts.page, "index.html")).decode()
    index = index.replace("@BUILD@", json.dumps(build, sort_keys=True))
    index = re.sub(r"@([\w./-]+)@", lambda m: site.names[m.group(1)], index)
    site.add("index.html", index.encode(), hashed=False)

    precache = [{"url": p, "sha256": sha256(site.files[p])} for p in sorted(site.files)]
    worker = read(os.path.join(opts.page, "sw.js")).decode()
    worker = worker.replace("@BUILD@", json.dumps({"version": version, "files": precache}, indent=1))
    for path, data in site.files.items():
        site.write(path, data)
    site.write("sw.js", worker.encode())
    for script in opts.scripts:
        site.write(os.path.join("scripts", os.path.basename(script)), read(script))
    shutil.rmtree(work)

    twins(building, opts.brotli)
    old = out + ".old"
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(out):
        os.rename(out, old)
    os.rename(building, out)
    shutil.rmtree(old, ignore_errors=True)

    # What a first visit downloads: every file the worker keeps, and the worker.
    plain = gzipped = brotlied = 0
    for path in list(site.files) + ["sw.js"]:
        full = os.path.join(out, path)
        size = os.path.getsize(full)
        gz = os.path.getsize(full + ".gz") if os.path.exists(full + ".gz") else size
        br = os.path.getsize(full + ".br") if os.path.exists(full + ".br") else gz
        plain, gzipped, brotlied = plain + size, gzipped + gz, brotlied + br
    summary = ("web: the site (version %s): a first visit downloads %.2f MB, %.2f MB gzipped, %.2f MB with brotli"
               % (version, plain / 1e6, gzipped / 1e6, brotlied / 1e6))
    print(summary)
    with open(out + ".summary", "w") as f:
        f.write(summary + "\n")


if __name__ == "__main__":
    main()
