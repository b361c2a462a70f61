#!/usr/bin/env python3
"""Checks the catalog's texts with inserts against what their callers pass.

The report lines of the data display (ZVDataDisplay::AddValue, AddValues) and of the entities'
verify texts (ZVBase::AddVerifyValue, AddVerifyValues) fill a catalog text with one of two argument
lists: (value, number), or (digits, value, number). A label must show the value and the number from
the slots its callers fill them in: %1 and %2 in the first form, %2 and %3 in the second (the digit
count is never shown); a label read both ways by different callers is reported too. Every other
text filled by FormatString, MessageBoxFormat or CatalogFormat with a list of arguments must read
exactly the slots the list fills (%1 to %n for n arguments), and one filled with no list must have
no insert. Each call whose text id can be read (a number, or a constant defined in the tree) is
checked.

Usage: check_catalog_inserts.py [--root DIR]   (exit status 1 with one line per fault)
"""
import argparse
import pathlib
import re
import sys

# Call name -> (index of the label argument, argument count -> form), where a form is the pair of
# slots (value, number). AddValues and AddVerifyValues fill three labels from the first one on.
SHORT, DIGITS = (1, 2), (2, 3)
CALLS = {
    "AddValue": (0, {2: SHORT, 3: DIGITS}),
    "AddValues": (1, {5: DIGITS}),
    "AddVerifyValue": (1, {4: SHORT, 5: DIGITS}),
    "AddVerifyValues": (2, {6: DIGITS}),
}
TRIPLES = {"AddValues", "AddVerifyValues"}


def split_arguments(text, start):
    """The arguments of the call whose '(' is at `start`, and the index after its ')'."""
    depth, args, current, i = 0, [], "", start
    quoted = False
    while i < len(text):
        c = text[i]
        if quoted:
            current += c
            if c == "\\":
                current += text[i + 1]
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
            current += c
        elif c in "([{":
            depth += 1
            if depth > 1:
                current += c
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(current.strip())
                return args, i + 1
            current += c
        elif c == "," and depth == 1:
            args.append(current.strip())
            current = ""
        else:
            current += c
        i += 1
    return None, len(text)


def read_catalog(path):
    texts = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        m = re.match(r"^(\d+) = (.*)$", line)
        if m:
            texts[int(m.group(1))] = m.group(2)
    return texts


def constants(files):
    """Constant name -> {file: value} for every `kName = number` of the tree."""
    found = {}
    for f in files:
        for m in re.finditer(r"\b(k[A-Za-z0-9_]+)\s*=\s*(\d+)\b", f.read_text(encoding="utf-8", errors="replace")):
            found.setdefault(m.group(1), {})[f] = int(m.group(2))
    return found


def resolve(expression, source, known):
    expression = re.sub(r"^\w+::", "", expression.strip())
    if re.fullmatch(r"\d+u?", expression):
        return int(expression.rstrip("u"))
    if expression not in known:
        return None
    defs = known[expression]
    # The constant of the file itself, else of its folder's headers, else the only one.
    for f, value in defs.items():
        if f.stem == source.stem:
            return value
    near = {v for f, v in defs.items() if f.parent == source.parent}
    if len(near) == 1:
        return near.pop()
    values = set(defs.values())
    return values.pop() if len(values) == 1 else None


def check_formatted(files, known, texts, root):
    """The texts filled by FormatString, MessageBoxFormat and CatalogFormat."""
    faults = []
    for f in files:
        if f.suffix != ".cpp":
            continue
        text = f.read_text(encoding="utf-8", errors="replace")
        for m in re.finditer(r"\b(FormatString|MessageBoxFormat|CatalogFormat)\s*\(", text):
            args, _ = split_arguments(text, m.end() - 1)
            if not args:
                continue
            lists = [a for a in args if a.startswith("{")]
            label = None
            for a in args:
                if a.startswith("{"):
                    continue
                value = resolve(a, f, known)
                if value is not None and value in texts:
                    label = value
                    break
            if label is None:
                continue
            inner = lists[-1][1:-1].strip() if lists else ""
            count = len(split_arguments("(" + inner + ")", 0)[0]) if inner else 0
            slots = {int(s) for s in re.findall(r"(?<!%)%(\d)", texts[label])}
            if slots != set(range(1, count + 1)) and (slots or count):
                where = f"{f.relative_to(root)}:{text.count(chr(10), 0, m.start()) + 1}"
                faults.append(f"{where}: text {label} \"{texts[label]}\" reads {sorted(slots)}; its caller "
                              f"fills {count} inserts")
    return faults


def check(root):
    src = root / "src"
    files = sorted(p for p in src.rglob("*") if p.suffix in (".cpp", ".h"))
    known = constants(files)
    texts = read_catalog(src / "app/Lang/English/ZVRes.catalog")
    uses = {}  # label id -> {form: [where]}
    faults = []
    for f in files:
        if f.suffix != ".cpp":
            continue
        text = f.read_text(encoding="utf-8", errors="replace")
        for m in re.finditer(r"\b(AddValue|AddValues|AddVerifyValue|AddVerifyValues)\s*\(", text):
            name = m.group(1)
            before = text[max(0, m.start() - 30):m.start()]
            if re.search(r"(void|::)\s*$", before) and "ZVBase::" not in before[-8:] and "." not in before[-2:]:
                continue  # a definition or declaration
            args, _ = split_arguments(text, m.end() - 1)
            if not args:
                continue
            which, forms = CALLS[name]
            form = forms.get(len(args))
            if form is None or which >= len(args):
                continue
            first = resolve(args[which], f, known)
            if first is None:
                continue
            where = f"{f.relative_to(root)}:{text.count(chr(10), 0, m.start()) + 1}"
            for k in range(3 if name in TRIPLES else 1):
                uses.setdefault(first + k, {}).setdefault(form, []).append(where)
    faults += check_formatted(files, known, texts, root)
    for label, by_form in sorted(uses.items()):
        if len(by_form) > 1:
            faults.append(f"label {label} is filled both as (value, number) and as (digits, value, number): "
                          + "; ".join(w[0] for w in by_form.values()))
        for (value, number), where in by_form.items():
            text = texts.get(label)
            if text is None:
                faults.append(f"{where[0]}: label {label} is not in the catalog")
                continue
            slots = {int(s) for s in re.findall(r"(?<!%)%(\d)", text)}
            if value not in slots or not slots <= {value, number}:
                faults.append(f"{where[0]}: label {label} \"{text}\" reads {sorted(slots)}; its callers put the "
                              f"value in %{value} and its number in %{number}")
    return faults, len(uses)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    root = parser.parse_args().root
    faults, checked = check(root)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    if checked == 0:
        print("check_catalog_inserts: no value label found: the calls were not recognised")
        return 1
    print(f"check_catalog_inserts: {checked} value labels and the formatted texts read their callers' slots")
    return 0


if __name__ == "__main__":
    sys.exit(main())
