"""Checks the user's guide as a browser would read it: every page parses, declares UTF-8,
and every link and picture it names is there. Prints one line per fault; exit 1 on any."""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import urlparse, unquote


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []
        self.charset = None
        self.title = ''
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'meta' and attrs.get('charset'):
            self.charset = attrs['charset'].lower()
        if tag == 'title':
            self._in_title = True
        for name in ('href', 'src'):
            if attrs.get(name):
                self.targets.append(attrs[name])

    def handle_endtag(self, tag):
        if tag == 'title':
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def main(folder, pages):
    faults = []
    for name in sorted(set(pages) | {f for f in os.listdir(folder) if f.endswith('.html')}):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            faults.append('%s: missing' % name)
            continue
        page = Page()
        with open(path, encoding='utf-8') as handle:
            page.feed(handle.read())
        if page.charset != 'utf-8':
            faults.append('%s: no UTF-8 charset' % name)
        if not page.title.strip():
            faults.append('%s: no title' % name)
        for target in page.targets:
            url = urlparse(target)
            if url.scheme or url.netloc:
                faults.append('%s: leaves the guide: %s' % (name, target))
                continue
            if url.path and not os.path.isfile(os.path.join(folder, unquote(url.path))):
                faults.append('%s: broken link %s' % (name, target))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2:]))
