#!/usr/bin/env python3
"""Writes the browser build's site: every file named by its content (NAME.HASH.EXT), so that a cache can
never mix two builds, beside index.html and sw.js, which keep their names and name the others.

web_site.py SITE_DIR WEB_DIR [--icon ICON]... FILE... : the files the page loads (the linked program, its
wasm and data) and the manifest's icons are taken as they are; WEB_DIR holds index.html (with page.js written
into it), manifest.webmanifest and sw.js, with {{name}} where a file's content name goes.
"""
import argparse
import hashlib
import json
import os
import re
import tempfile

# What every launch needs before the app can start: kept by the worker at install. The rest (icons, and
# whatever the page fetches later) is kept as it is fetched.
CORE = ['numbrook.js', 'numbrook.wasm', 'numbrook.data']
# Ten hex digits: the server serves a name with eight or more before the extension as immutable.
CONTENT_NAME = re.compile(r'\.[0-9a-f]{8,}\.[A-Za-z0-9]+$')


def content_name(name, data):
    stem, ext = os.path.splitext(name)
    return f'{stem}.{hashlib.sha256(data).hexdigest()[:10]}{ext}'


def fill(template, names):
    def one(match):
        key = match.group(1)
        if key not in names:
            raise SystemExit(f'web_site.py: the template names {key}, which the site does not have')
        return names[key]
    return re.sub(r'\{\{([^}]+)\}\}', one, template)


def package_pictures(program):
    """Where each SVG picture lies in the data package, from the table its loader carries: the page
    decodes them from the package as soon as it arrives, before the program has made its file system."""
    match = re.search(rb'loadPackage\((\{"files":\[.*?\]).*?\}\)', program)
    if not match:
        raise SystemExit('web_site.py: numbrook.js has no data package table')
    table = json.loads(match.group(1) + b'}')
    pictures = {f['filename']: [f['start'], f['end']] for f in table['files'] if f['filename'].endswith('.svg')}
    if not pictures:
        raise SystemExit('web_site.py: the data package holds no SVG picture')
    return pictures


def write(path, data):
    """A fresh file beside the old one, synced and renamed over it."""
    folder = os.path.dirname(path)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix='.site-')
    try:
        with os.fdopen(fd, 'wb') as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('site')
    parser.add_argument('web')
    parser.add_argument('--icon', action='append', default=[])
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()
    site, web = args.site, args.web
    read = lambda path: open(path, 'rb').read()
    template = lambda name: read(os.path.join(web, name)).decode('utf-8')

    loaded = {os.path.basename(p): read(p) for p in args.files}
    # Emscripten's data loader carries a random id of its package, which nothing here uses: the data's
    # own digest stands in, so that the same sources build the same names and a rebuild is no update.
    if 'numbrook.js' in loaded and 'numbrook.data' in loaded:
        digest = hashlib.sha256(loaded['numbrook.data']).hexdigest()[:32].encode('ascii')
        loaded['numbrook.js'] = re.sub(rb'"package_uuid":"[0-9a-fA-F-]+"', b'"package_uuid":"' + digest + b'"',
                                       loaded['numbrook.js'])
    files = dict(loaded)
    files.update({os.path.basename(p): read(p) for p in args.icon})
    names = {name: content_name(name, data) for name, data in files.items()}
    manifest = fill(template('manifest.webmanifest'), names).encode('utf-8')
    files['manifest.webmanifest'] = manifest
    names['manifest.webmanifest'] = content_name('manifest.webmanifest', manifest)

    # The build is named by all its files; the page carries it so that the worker can tell its own page.
    build = hashlib.sha256(''.join(sorted(names.values())).encode('utf-8')).hexdigest()[:10]
    # The page finds every file by its plain name; the progress bar counts the three the program loads.
    page_files = {
        'names': {n: names[n] for n in sorted(loaded)},
        'sizes': {n: len(files[n]) for n in ('numbrook.js', 'numbrook.wasm', 'numbrook.data')},
    }
    if 'numbrook.js' in loaded:
        page_files['pictures'] = package_pictures(loaded['numbrook.js'])
    # The page's script is part of the page: the program's files are asked for as soon as it is read,
    # not one round trip later.
    script = template('page.js')
    if '</script' in script.lower() or '<!--' in script:
        raise SystemExit('web_site.py: page.js holds what would end the page\'s script element')
    page_names = dict(names, build=build, files=json.dumps(page_files, separators=(',', ':')), page=script)
    index = fill(template('index.html'), page_names).encode('utf-8')
    worker_names = dict(names, build=build,
                        core=json.dumps([names[n] for n in CORE]),
                        all=json.dumps(sorted(names.values())))
    worker = fill(template('sw.js'), worker_names).encode('utf-8')

    os.makedirs(site, exist_ok=True)
    wanted = set(names.values()) | {'index.html', 'sw.js'}
    for name, data in files.items():
        target = os.path.join(site, names[name])
        if not os.path.exists(target):
            write(target, data)
    # The page and the worker last: until they are replaced, the old build is whole.
    write(os.path.join(site, 'sw.js'), worker)
    write(os.path.join(site, 'index.html'), index)
    # Files of earlier builds go, and so do the unhashed names of before.
    for name in os.listdir(site):
        path = os.path.join(site, name)
        if name not in wanted and os.path.isfile(path) and (CONTENT_NAME.search(name) or name in files):
            os.unlink(path)


if __name__ == '__main__':
    main()
