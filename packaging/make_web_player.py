#!/usr/bin/env python3
"""Makes the web player package for the publisher's site.

usage: make_web_player.py ARCHIVE PAGE_DIR RUFFLE_DIR README_IN VERSION PLAYER_URL MOVIE_HOSTS EPOCH

ARCHIVE (NAME.zip) holds one folder NAME with README.txt (from README_IN, for the publisher) and
player/: the page from PAGE_DIR with MOVIE_HOSTS written into it as its list of allowed hosts and
into its Content-Security-Policy, and Ruffle's files and licences from RUFFLE_DIR in
player/ruffle/. The page names the core and WebAssembly a browser with WebAssembly's extensions
takes, so it can ask for them early. Every large text and WebAssembly file has a .gz and a .br
beside it. The zip's bytes depend only on these inputs (make_zip.py).
"""
import glob
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_zip  # noqa: E402

# The page, its style and its script: player.js and the modules it imports.
PAGE_FILES = ["index.html", "player.css", "player.js", "address.js", "component.js", "movie.js", "progress.js",
              "sound.js", "stream.js"]
# What a browser fetches (the page script, its two cores and two WebAssembly builds, of which a
# browser takes one of each) and the licences; not the source maps, the read-me or package.json.
RUFFLE_PATTERNS = ["ruffle.js", "core.ruffle.*.js", "*.wasm", "LICENSE_*"]
HOST = re.compile(r"^[A-Za-z0-9.-]+(:[0-9]{1,5})?$")
HOSTS_META = re.compile(r'(<meta name="movie-hosts" content=")[^"]*(">)')
CHARSET_META = re.compile(r'<meta charset="utf-8">', re.IGNORECASE)
CSP_META = re.compile(r'<meta http-equiv="Content-Security-Policy" content="[^"]*">')
# Ruffle's files whose names carry their content's hash, with their precompressed copies: the
# only ones a server may keep for a year (ruffle.js keeps its name from one Ruffle to the next).
HASHED = re.compile(r"^(core\.ruffle\.[0-9a-f]+\.js|[0-9a-f]+\.wasm)(\.br|\.gz)?$")
IIS_HASHED_MARK = "  <!-- hashed files: the release writes one location for each here -->\n"
IIS_HASHED = ('  <location path="ruffle/%s">\n    <system.webServer><staticContent><clientCache cacheControlMode='
              '"UseMaxAge" cacheControlMaxAge="365.00:00:00" cacheControlCustom="public, immutable" />'
              '</staticContent></system.webServer>\n  </location>\n')
SERVER_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web-player-server")
SERVER_FILES = [("nginx.conf", "nginx.conf"), ("htaccess", "player/.htaccess"), ("web.config", "player/web.config")]
# Files of at least this size get precompressed copies.
COMPRESS_FROM = 1024
COMPRESSED_TYPES = (".html", ".js", ".css", ".wasm")


def ruffle_files(ruffle_dir):
    """(core, wasm) that Ruffle's page script takes where WebAssembly's extensions are there, read
    from ruffle.js: its chunk names, and which chunk and module it picks when they are."""
    with open(os.path.join(ruffle_dir, "ruffle.js"), encoding="utf-8") as f:
        script = f.read()
    chunks = re.search(r'"core\.ruffle\."\+\{([0-9]+:"[0-9a-f]+"(?:,[0-9]+:"[0-9a-f]+")*)\}\[e\]\+"\.js"', script)
    pick = re.search(r"n\?a\.e\(([0-9]+)\).{0,200}?n\?new URL\(a\(([0-9]+)\)", script)
    if not chunks or not pick:
        raise ValueError("cannot tell Ruffle's core and WebAssembly from its ruffle.js")
    names = dict(item.split(":") for item in chunks.group(1).split(","))
    wasm = re.search(r'\b%s\(e,n,a\)\{e\.exports=a\.p\+"([0-9a-f]+\.wasm)"' % pick.group(2), script)
    if pick.group(1) not in names or not wasm:
        raise ValueError("cannot tell Ruffle's core and WebAssembly from its ruffle.js")
    return "core.ruffle.%s.js" % names[pick.group(1)].strip('"'), wasm.group(1)


def content_security_policy(hosts):
    """Scripts and WebAssembly from the page's origin only; connections to it and the movie hosts."""
    movie_sources = []
    for host in hosts:
        port = host if ":" in host else host + ":*"
        movie_sources += ["http://" + port, "https://" + port]
    return ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; media-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self' %s; object-src 'none'; base-uri 'none'; form-action 'none'"
            % " ".join(movie_sources))


def set_meta(html, name, content, attribute="name"):
    pattern = re.compile(r'(<meta %s="%s" content=")[^"]*(">)' % (attribute, re.escape(name)))
    new, count = pattern.subn(lambda m: m.group(1) + content + m.group(2), html)
    if count != 1:
        raise ValueError("the page has no single %s meta line" % name)
    return new


def gzip_bytes(data):
    """gzip at its best, with no name and no time in it: the same bytes every time."""
    out = io.BytesIO()
    with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9, mtime=0, filename="") as z:
        z.write(data)
    return out.getvalue()


def brotli_bytes(path):
    """brotli at its best for the small files; at 9 for the WebAssembly, where 11 takes minutes."""
    quality = "11" if os.path.getsize(path) < (1 << 20) else "9"
    return subprocess.run(["brotli", "-q", quality, "-c", path], check=True, stdout=subprocess.PIPE).stdout


def precompress(folder, brotli=True):
    """A .gz and (with brotli) a .br beside every large text and WebAssembly file of folder."""
    for d, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(d, name)
            if name.endswith(COMPRESSED_TYPES) and os.path.getsize(path) >= COMPRESS_FROM:
                with open(path, "rb") as f:
                    data = f.read()
                with open(path + ".gz", "wb") as f:
                    f.write(gzip_bytes(data))
                if brotli:
                    with open(path + ".br", "wb") as f:
                        f.write(brotli_bytes(path))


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


def page_with_policy(html, hosts):
    """The page's text with its Content-Security-Policy line right after its charset line; a page
    where that cannot be done (no single charset line, a policy line already there) is refused, so
    that no package ships without its policy."""
    if CSP_META.search(html):
        raise ValueError("the page has a Content-Security-Policy line already")
    line = '<meta http-equiv="Content-Security-Policy" content="%s">' % content_security_policy(hosts)
    new, count = CHARSET_META.subn(lambda m: m.group(0) + "\n" + line, html)
    if count != 1 or len(CSP_META.findall(new)) != 1:
        raise ValueError('the page has no single <meta charset="utf-8"> line to put its '
                         "Content-Security-Policy after")
    return new


def iis_settings(text, ruffle_names):
    """web.config with a location kept for a year for each hashed file of ruffle_names."""
    hashed = "".join(IIS_HASHED % n for n in sorted(ruffle_names) if HASHED.match(n))
    if text.count(IIS_HASHED_MARK) != 1 or not hashed:
        raise ValueError("web.config has no single place for the hashed files, or there are none")
    return text.replace(IIS_HASHED_MARK, IIS_HASHED_MARK + hashed)


def stage_player(dest, page_dir, ruffle_dir, hosts, compress=True):
    """Writes the page and Ruffle's files into dest (a new folder); gives their paths, sorted."""
    os.makedirs(os.path.join(dest, "ruffle"))
    for name in PAGE_FILES:
        with open(os.path.join(page_dir, name), encoding="utf-8") as f:
            text = f.read()
        if name == "index.html":
            text = page_with_hosts(text, hosts)
            core, wasm = ruffle_files(ruffle_dir)
            text = set_meta(text, "ruffle-core", core)
            text = set_meta(text, "ruffle-wasm", "%s %d" % (wasm, os.path.getsize(os.path.join(ruffle_dir, wasm))))
            text = page_with_policy(text, hosts)
        with open(os.path.join(dest, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    for pattern in RUFFLE_PATTERNS:
        found = glob.glob(os.path.join(ruffle_dir, pattern))
        if not found:
            raise FileNotFoundError("no %s in %s: run scripts/setup.sh" % (pattern, ruffle_dir))
        for path in found:
            shutil.copyfile(path, os.path.join(dest, "ruffle", os.path.basename(path)))
    if compress:  # True: .gz and .br; "gz": .gz only
        precompress(dest, brotli=compress is True)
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
    # The server settings: Apache's and IIS's go into the player folder, where they take effect;
    # nginx's beside it, for the server's configuration.
    ruffle_names = [f[len("player/ruffle/"):] for f in files if f.startswith("player/ruffle/")]
    for source, target in SERVER_FILES:
        with open(os.path.join(SERVER_DIR, source), encoding="utf-8") as f:
            text = f.read()
        if source == "web.config":
            text = iis_settings(text, ruffle_names)
        with open(os.path.join(work, name, target), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    files += [target for _, target in SERVER_FILES]
    entries = [name + "/" + n for n in sorted(["README.txt"] + files)]
    make_zip.main([archive, work, epoch] + entries)
    shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1:])
