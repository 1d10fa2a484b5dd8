#!/usr/bin/python3
"""Reads an exported file with readers that share nothing with the program and prints
what it holds as JSON: {"rows": [[cell, ...], ...]} for the text formats, and for xls
{"sheets": [{"name", "rows", "bold", ...}], "extsst": "ok" or what is wrong}. A date cell
of a workbook reads {"date": serial, "format": its format code}.

Usage: exportreader.py txt|csv|htm|rtf|xls FILE
"""
import csv
import io
import json
import os
import re
import struct
import sys
from html.parser import HTMLParser


def read_txt(data):
    text = data.decode('gb18030')
    if not text.endswith('\r\n'):
        raise ValueError('last line not ended by CR LF')
    lines = text[:-2].split('\r\n')
    if any('\n' in line or '\r' in line for line in lines):
        raise ValueError('line break other than CR LF')
    return {'rows': [line.split('\t') for line in lines]}


def read_csv(data):
    text = data.decode('gb18030')
    return {'rows': list(csv.reader(io.StringIO(text, newline=''), delimiter=';'))}


class TableParser(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.sections, self.charset = [], [], None
        self.section, self.cell = None, None
        self.lang, self.styles, self.in_style = None, '', False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'html':
            self.lang = attrs.get('lang')
        elif tag == 'style':
            self.in_style = True
        elif tag == 'meta' and 'charset' in attrs:
            self.charset = attrs['charset']
        elif tag in ('thead', 'tbody', 'tfoot'):
            self.section = tag
        elif tag == 'tr':
            self.rows.append([])
            self.sections.append(self.section)
        elif tag in ('td', 'th'):
            self.cell = ''
        elif tag == 'br' and self.cell is not None:
            self.cell += '\n'

    def handle_endtag(self, tag):
        if tag == 'style':
            self.in_style = False
        if tag in ('td', 'th'):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.in_style:
            self.styles += data
        if self.cell is not None:
            self.cell += data


def read_htm(data):
    parser = TableParser()
    parser.feed(data.decode('gb18030'))
    parser.close()
    return {'rows': parser.rows, 'sections': parser.sections, 'charset': parser.charset,
            'lang': parser.lang, 'nowrap': nowrap_selectors(parser.styles)}


def nowrap_selectors(styles):
    """The selectors of the style rules that keep text on one line."""
    selectors = []
    for selector, body in re.findall(r'([^{}]+)\{([^}]*)\}', styles):
        if re.search(r'white-space\s*:\s*nowrap', body):
            selectors.extend(s.strip() for s in selector.split(','))
    return selectors


RTF_TOKEN = re.compile(
    rb"\\u(-?\d+) ?\??|\\'([0-9a-fA-F]{2})|\\([a-z]+)(-?\d+)? ?|\\([\\{}*])|([{}])|([^\\{}\r\n]+)|[\r\n]+")
SKIPPED_GROUPS = {b'fonttbl', b'colortbl', b'stylesheet', b'info'}


def read_rtf(data):
    """Text of every table cell; \\uN escapes as UTF-16 code units."""
    if not data.startswith(b'{\\rtf1'):
        raise ValueError('not an RTF document')
    rows, row, units = [], [], []
    paragraphs, row_edges, font_sizes = [], [], []
    depth, skip_from = 0, None
    header = data[:200]
    for match in RTF_TOKEN.finditer(data):
        uni, hexbyte, word, number_text, escaped, brace, text = match.groups()
        if brace == b'{':
            depth += 1
            continue
        if brace == b'}':
            if skip_from == depth:
                skip_from = None
            depth -= 1
            continue
        if skip_from is not None:
            continue
        if escaped == b'*' or word in SKIPPED_GROUPS:
            skip_from = depth
        elif uni is not None:
            units.append(int(uni) & 0xFFFF)
        elif hexbyte is not None:
            raise ValueError('text as code page bytes instead of unicode')
        elif escaped is not None:
            units.append(ord(escaped))
        elif word == b'line':
            units.append(ord('\n'))
        elif word == b'tab':
            units.append(ord('\t'))
        elif word == b'cell':
            row.append(struct.pack('<%dH' % len(units), *units).decode('utf-16-le'))
            units = []
        elif word == b'row':
            rows.append(row)
            row = []
        elif word == b'par':
            paragraphs.append(struct.pack('<%dH' % len(units), *units).decode('utf-16-le'))
            units = []
        elif word == b'trowd':
            row_edges.append([])
        elif word == b'cellx':
            row_edges[-1].append(int(number_text))
        elif word == b'fs':
            font_sizes.append(int(number_text))
        elif text is not None:
            units.extend(ord(c) for c in text.decode('ascii'))
    def number(word):
        found = re.search(rb'\\' + word + rb'(-?\d+)', data)
        return int(found.group(1)) if found else None
    return {'rows': rows, 'cjk_font': b'\\fcharset134' in header, 'ansicpg936': b'\\ansicpg936' in header,
            'landscape': b'\\landscape' in header,
            'page': {word.decode(): number(word) for word in (b'paperw', b'paperh', b'margl', b'margr')},
            'cell_edges': [int(edge) for edge in re.findall(rb'\\cellx(-?\d+)', data)],
            'row_edges': row_edges, 'font_sizes': font_sizes, 'paragraphs': paragraphs}


def check_extsst(path, book):
    """EXTSST must point at the first string of every bucket of the SST."""
    stream = workbook_stream(path)
    records, pos = {}, 0
    while pos < len(stream):
        kind, size = struct.unpack_from('<HH', stream, pos)
        records[pos] = (kind, size)
        if kind == 0x000A:
            break
        if kind == 0x00FF:
            extsst = stream[pos + 4:pos + 4 + size]
        pos += 4 + size
    strings = book._sharedstrings
    bucket = struct.unpack_from('<H', extsst)[0]
    entries = [struct.unpack_from('<IHH', extsst, 2 + 8 * i) for i in range((len(extsst) - 2) // 8)]
    if len(entries) != (len(strings) + bucket - 1) // bucket:
        return 'EXTSST has %d entries for %d strings' % (len(entries), len(strings))
    for k, (ib, offset, _) in enumerate(entries):
        start = ib - offset
        if records.get(start, (0,))[0] not in (0x00FC, 0x003C):
            return 'entry %d does not point into SST or CONTINUE' % k
        cch, flags = struct.unpack_from('<HB', stream, ib)
        expected = len(strings[k * bucket].encode('utf-16-le')) // 2
        if cch != expected or flags not in (0, 1):
            return 'entry %d points at no string start' % k
    return 'ok'


def workbook_stream(path):
    from xlrd import compdoc
    with open(path, 'rb') as f, open(os.devnull, 'w') as quiet:
        return compdoc.CompDoc(f.read(), logfile=quiet).get_named_stream('Workbook')


def page_setup(stream, offset):
    """SETUP and WSBOOL of the sheet substream at `offset`."""
    setup, fit_to_page, pos = None, None, offset
    while pos < len(stream):
        kind, size = struct.unpack_from('<HH', stream, pos)
        data = stream[pos + 4:pos + 4 + size]
        if kind == 0x00A1:
            paper, scale, start, fit_width, fit_height, flags = struct.unpack_from('<6H', data)
            no_settings = bool(flags & 0x04)
            setup = {'paper': paper, 'scale': scale, 'fit_width': fit_width, 'fit_height': fit_height,
                     'landscape': not no_settings and not (flags & 0x02),
                     'across_then_down': not no_settings and bool(flags & 0x01)}
        elif kind == 0x0081:
            fit_to_page = bool(struct.unpack_from('<H', data)[0] & 0x0100)
        elif kind == 0x000A:
            break
        pos += 4 + size
    return {'setup': setup, 'fit_to_page': fit_to_page}


def print_titles(book):
    """Each sheet's print titles as [first row, last row, first column, last column]
    (xlrd gives the sheet, row and column ranges with exclusive ends)."""
    titles = {}
    for name in book.name_obj_list:
        if name.name == 'Print_Titles' and name.result is not None:
            for ref in name.result.value:
                sheet_first, sheet_last, row_first, row_last, col_first, col_last = ref.coords
                if sheet_first == sheet_last - 1 == name.scope:
                    titles[name.scope] = [row_first, row_last - 1, col_first, col_last - 1]
    return titles


def boxed_cells(book, sheet):
    """[row, column] of every cell ruled on all four sides."""
    boxed = []
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            border = book.xf_list[sheet.cell_xf_index(r, c)].border
            if all(getattr(border, side + '_line_style') for side in ('left', 'right', 'top', 'bottom')):
                boxed.append([r, c])
    return boxed


def read_xls(path):
    import xlrd
    # on_demand keeps the shared strings for the EXTSST check
    book = xlrd.open_workbook(path, formatting_info=True, on_demand=True)
    sheets = []
    for sheet in book.sheets():
        rows, bold = [], []
        for r in range(sheet.nrows):
            cells, weights = [], set()
            for c, cell in enumerate(sheet.row(r)):
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    cells.append(cell.value)
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    xf = book.xf_list[sheet.cell_xf_index(r, c)]
                    cells.append({'date': cell.value, 'format': book.format_map[xf.format_key].format_str})
                elif cell.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    cells.append(cell.value)
                else:
                    raise ValueError('cell type %d at %d,%d' % (cell.ctype, r, c))
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE, xlrd.XL_CELL_TEXT):
                    font = book.font_list[book.xf_list[sheet.cell_xf_index(r, c)].font_index]
                    weights.add(font.weight >= 700)
            rows.append(cells)
            bold.append(weights == {True})
        sheets.append({'name': sheet.name, 'rows': rows, 'bold': bold,
                       # [first row, last row, first column, last column] of each range
                       'merged': [[r0, r1 - 1, c0, c1 - 1] for r0, r1, c0, c1 in sheet.merged_cells],
                       'boxed': boxed_cells(book, sheet),
                       'column_breaks': [brk[0] for brk in sheet.vertical_page_breaks],
                       'column_widths': [sheet.colinfo_map[c].width / 256 if c in sheet.colinfo_map else None
                                         for c in range(sheet.ncols)],
                       'row_heights': {str(r): info.height for r, info in sheet.rowinfo_map.items()
                                       if info.has_default_height == 0}})
    stream = workbook_stream(path)
    titles = print_titles(book)
    for index, sheet in enumerate(sheets):
        sheet.update(page_setup(stream, book._sh_abs_posn[index] - book.base))
        sheet['print_titles'] = titles.get(index)
    return {'sheets': sheets, 'extsst': check_extsst(path, book)}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == 'xls':
        result = read_xls(path)
    else:
        with open(path, 'rb') as f:
            result = {'txt': read_txt, 'csv': read_csv, 'htm': read_htm, 'rtf': read_rtf}[kind](f.read())
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
