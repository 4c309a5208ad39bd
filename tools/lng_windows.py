#!/usr/bin/env python3
"""Window sections of the built-in translation.

  lng_windows.py number TEXTS.tsv
      TEXTS.tsv: window, key, Russian text (escaped as in .lng files), one
      caption per line, as tools/dump_window_texts prints them. Texts with
      Cyrillic letters that have no property number yet get the next free
      number of their window in shell/texts/window_props.txt (numbers are
      never reused or changed). Prints, tab-separated, every numbered text of
      the dump that has no English in shell/texts/english.txt: window,
      number, key, Russian, and an empty column for the English.

  lng_windows.py apply TRANSLATIONS.tsv
      Puts the English texts (5th column) into the window sections of
      shell/texts/english.txt, each preceded by a comment with its key.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROPS = os.path.join(ROOT, 'shell', 'texts', 'window_props.txt')
ENGLISH = os.path.join(ROOT, 'shell', 'texts', 'english.txt')
CYRILLIC = re.compile('[\u0400-\u04FF]')


def read_sections(path):
    """Returns (lines before the first section, [(name, [(number, value, comment)])],
    lines of the constants section)."""
    head, sections, consts = [], [], []
    current = None
    comment = None
    with open(path, encoding='utf-8') as f:
        for line in f.read().split('\n'):
            s = line.strip()
            if s.startswith('[') and s.endswith(']'):
                name = s[1:-1]
                if name == '$CONSTANTS':
                    current = 'consts'
                    consts.append(line)
                else:
                    current = (name, [])
                    sections.append(current)
                continue
            if current is None:
                head.append(line)
            elif current == 'consts':
                consts.append(line)
            elif s.startswith(';'):
                comment = s[1:].strip()
            elif '=' in line:
                number, value = line.split('=', 1)
                current[1].append((int(number), value, comment))
                comment = None
    while head and head[-1] == '':
        head.pop()
    while consts and consts[-1] == '':
        consts.pop()
    return head, sections, consts


def write_props(head, sections):
    out = list(head) + ['']
    for name, props in sections:
        out.append('[%s]' % name)
        out += ['%08d=%s' % (n, key) for n, key, _ in props]
        out.append('')
    with open(PROPS, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))


def number(dump):
    head, sections, _ = read_sections(PROPS)
    by_name = {name: props for name, props in sections}
    numbered = []
    with open(dump, encoding='utf-8') as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) != 3 or not CYRILLIC.search(parts[2]):
                continue
            window, key, russian = parts
            if window not in by_name:
                by_name[window] = []
                sections.append((window, by_name[window]))
            props = by_name[window]
            found = [n for n, k, _ in props if k == key]
            if found:
                n = found[0]
            else:
                n = max([p[0] for p in props], default=0) + 1
                props.append((n, key, None))
            numbered.append((window, n, key, russian))
    write_props(head, sections)
    _, english, _ = read_sections(ENGLISH)
    have = {(name, n) for name, props in english for n, _, _ in props}
    for window, n, key, russian in numbered:
        if (window, n) not in have:
            print('%s\t%08d\t%s\t%s\t' % (window, n, key, russian))


def apply(translations):
    head, sections, consts = read_sections(ENGLISH)
    by_name = {name: props for name, props in sections}
    with open(translations, encoding='utf-8') as f:
        for line in f:
            parts = line.rstrip('\n').split('\t')
            if len(parts) != 5 or not parts[4]:
                continue
            window, n, key, _, english = parts
            n = int(n)
            if window not in by_name:
                by_name[window] = []
                sections.append((window, by_name[window]))
            props = [p for p in by_name[window] if p[0] != n]
            props.append((n, english, key))
            props.sort()
            by_name[window][:] = props
    _, order, _ = read_sections(PROPS)
    rank = {name: i for i, (name, _) in enumerate(order)}
    sections.sort(key=lambda s: rank.get(s[0], len(rank)))
    out = list(head) + ['']
    for name, props in sections:
        out.append('[%s]' % name)
        for n, value, key in props:
            if key:
                out.append('; ' + key)
            out.append('%08d=%s' % (n, value))
        out.append('')
    out += consts
    with open(ENGLISH, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('number', 'apply'):
        sys.exit(__doc__)
    (number if sys.argv[1] == 'number' else apply)(sys.argv[2])
