#!/usr/bin/env python3
"""Makes the web player package for the publisher's site.

usage: make_web_player.py ARCHIVE PAGE_DIR RUFFLE_DIR README_IN VERSION PLAYER_URL MOVIE_HOSTS EPOCH

ARCHIVE (NAME.zip) holds one folder NAME with README.txt (from README_IN, for the publisher) and
player/: the page from PAGE_DIR with MOVIE_HOSTS written into it as its list of allowed hosts, and
Ruffle's files and licences from RUFFLE_DIR in player/ruffle/. The zip's bytes depend only on these
inputs (make_zip.py).
"""
import glob
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_zip  # noqa: E402

PAGE_FILES = ["index.html", "player.css", "player.js"]
# What a browser fetches (the page script, its two cores and two WebAssembly builds, of which a
# browser takes one of each) and the licences; not the source maps, the read-me or package.json.
RUFFLE_PATTERNS = ["ruffle.js", "core.ruffle.*.js", "*.wasm", "LICENSE_*"]
HOST = re.compile(r"^[A-Za-z0-9.-]+(:[0-9]{1,5})?$")
HOSTS_META = re.compile(r'(<meta name="movie-hosts" content=")[^"]*(">)')


def parse_hosts(text):
    """HOST[:PORT],... as a list, or ValueError."""
    hosts = [h.strip() for h in text.split(",")]
    if not hosts or not all(HOST.match(h) for h in hosts):
        raise ValueError("movie hosts must be HOST or HOST:PORT, separated by commas: %r" % text)
    return hosts


def page_with_hosts(html, hosts):
    """The page's text with its allowed-host list replaced."""
    new, count = HOSTS_META.subn(lambda m: m.group(1) + ",".join(hosts) + m.group(2), html)
    if count != 1:
        raise ValueError("the page has no single movie-hosts line")
    return new


def stage_player(dest, page_dir, ruffle_dir, hosts):
    """Writes the page and Ruffle's files into dest (a new folder); gives their paths, sorted."""
    os.makedirs(os.path.join(dest, "ruffle"))
    for name in PAGE_FILES:
        with open(os.path.join(page_dir, name), encoding="utf-8") as f:
            text = f.read()
        if name == "index.html":
            text = page_with_hosts(text, hosts)
        with open(os.path.join(dest, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    for pattern in RUFFLE_PATTERNS:
        found = glob.glob(os.path.join(ruffle_dir, pattern))
        if not found:
            raise FileNotFoundError("no %s in %s: run scripts/setup.sh" % (pattern, ruffle_dir))
        for path in found:
            shutil.copyfile(path, os.path.join(dest, "ruffle", os.path.basename(path)))
    names = [os.path.relpath(os.path.join(d, f), dest) for d, _, fs in os.walk(dest) for f in fs]
    return sorted(n.replace(os.sep, "/") for n in names)


def main(argv):
    if len(argv) != 8 or not argv[7].isdigit():
        sys.exit(__doc__)
    archive, page_dir, ruffle_dir, readme_in, version, player_url, movie_hosts, epoch = argv
    hosts = parse_hosts(movie_hosts)
    name = os.path.basename(archive)[:-len(".zip")]
    work = tempfile.mkdtemp(prefix="jv-web-player-")
    files = ["player/" + n for n in stage_player(os.path.join(work, name, "player"), page_dir, ruffle_dir, hosts)]
    with open(readme_in, encoding="utf-8") as f:
        readme = f.read()
    for key, value in (("VERSION", version), ("WEB_PLAYER", player_url), ("MOVIE_HOSTS", ", ".join(hosts))):
        readme = readme.replace("@%s@" % key, value)
    # With a byte order mark and CRLF, so that Notepad shows it right on any Windows.
    with open(os.path.join(work, name, "README.txt"), "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write(readme)
    entries = [name + "/" + n for n in sorted(["README.txt"] + files)]
    make_zip.main([archive, work, epoch] + entries)
    shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1:])
