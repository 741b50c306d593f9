"""qen parse --tree=json gives valid JSON whatever the bytes of the texts and
file names: one object a file, in the order given, and in every tree each
leaf's span holds its byte (a string literal's leaf holds a space and spans
the string), each node's children lie in order within its span, and a tree
100,000 levels deep comes out whole.

Usage: qen_json_tree_check.py QEN WORK_DIR
"""
import codecs
import json
import os
import random
import subprocess
import sys
import threading

# Bytes of no valid UTF-8 sequence come out as the characters of their numbers.
codecs.register_error("qen_bytes", lambda error: ("".join(chr(byte) for byte in error.object[error.start:error.end]), error.end))

# Every byte but zero matches a leaf: the classes, a string literal, and raw
# literals for the bytes no class holds.
UNCLASSED = [byte for byte in range(1, 256) if byte < 0x09 or 0x0D < byte < 0x20 or byte == 0x7F or byte >= 0xF8]
GRAMMAR = (b"document = *token;\n"
           b"token = word | number | mark | other;\n"
           b"solid word = *CTYPE_alpha;\n"
           b"solid number = *CTYPE_digit, ?fraction;\n"
           b"solid fraction = '.', *CTYPE_digit;\n"
           b"mark = \"==\" | CTYPE_punct;\n"
           b"other = CTYPE_space | CTYPE_utf8 | " + b" | ".join(b"'" + bytes([byte]) + b"'" for byte in UNCLASSED) + b";\n")


def fail(message):
    print(message)
    sys.exit(1)


def check_tree(tree, text, where):
    """Walks the tree without recursion; gives the deepest level."""
    deepest = 0
    waiting = [(tree, 0)]
    while waiting:
        node, level = waiting.pop()
        deepest = max(deepest, level)
        name, begin, end = node["name"], node["begin"], node["end"]
        if not isinstance(name, str) or not 0 <= begin <= end <= len(text):
            fail(f"{where}: bad node {name!r} {begin}-{end}")
        if "character" in node:
            if "children" in node:
                fail(f"{where}: leaf {name!r} has children")
            if name == "<STRING>":
                if node["character"] != 32 or text[begin:end] != b"==":
                    fail(f"{where}: string leaf at {begin}-{end} holds {text[begin:end]!r}")
            elif end - begin != 1 or text[begin] != node["character"]:
                fail(f"{where}: leaf {name!r} at {begin}-{end} holds {node['character']}, the text {text[begin:end]!r}")
            continue
        at = begin
        for child in node["children"]:
            if child["begin"] < at or child["end"] > end:
                fail(f"{where}: child {child['name']!r} {child['begin']}-{child['end']} outside {name!r} {at}-{end}")
            at = child["end"]
            waiting.append((child, level + 1))
    return deepest


def run_qen(qen, arguments, work_dir):
    result = subprocess.run([qen, "parse", *arguments], cwd=work_dir, capture_output=True)
    return result.returncode, result.stdout, result.stderr


def check_any_bytes(qen, work_dir):
    generator = random.Random(20240601)
    texts = {
        b"all_bytes.txt": bytes(range(1, 256)),
        b"words.txt": b"x == 3.25, \"quoted\" \\ back\tslash\n",
        b"odd\x01name\xff\xe6\x97.txt": b"\xe6\x97\xa5\xe6\x9c\xac \xff\xfe \xc3\xa9",
    }
    for index in range(20):
        texts[f"random_{index}.txt".encode()] = bytes(generator.randrange(1, 256) for _ in range(generator.randrange(0, 3000)))
    with open(os.path.join(work_dir, "grammar.def.txt"), "wb") as grammar:
        grammar.write(GRAMMAR)
    for name, text in texts.items():
        with open(os.path.join(os.fsencode(work_dir), name), "wb") as file:
            file.write(text)

    names = list(texts)
    status, output, errors = run_qen(qen, [b"--tree=json", b"--space=", b"--jobs=3", b"grammar.def.txt", *names], work_dir)
    if status != 0:
        fail(f"qen ended with status {status}:\n{errors.decode(errors='replace')}")
    lines = output.decode("utf-8").splitlines()  # valid UTF-8, or this raises
    if len(lines) != len(names):
        fail(f"{len(lines)} lines of output for {len(names)} files")
    for name, line in zip(names, lines):
        document = json.loads(line)
        if document["file"] != name.decode("utf-8", errors="qen_bytes"):
            fail(f"file {document['file']!r} where {name!r} was given")
        tree = document["tree"]
        if (tree["begin"], tree["end"]) != ((0, len(texts[name])) if texts[name] else (0, 0)):
            fail(f"{name!r}: the root spans {tree['begin']}-{tree['end']}")
        check_tree(tree, texts[name], name)


def check_deep_tree(qen, work_dir):
    depth = 100000
    with open(os.path.join(work_dir, "nest.def.txt"), "w") as grammar:
        grammar.write("group = item;\nitem = '(', ?item, ')';\n")
    text = b"(" * depth + b")" * depth
    with open(os.path.join(work_dir, "nest.txt"), "wb") as file:
        file.write(text)
    status, output, errors = run_qen(qen, ["--tree=json", f"--max-depth={depth}", "nest.def.txt", "nest.txt"], work_dir)
    if status != 0:
        fail(f"qen ended with status {status} on the deep text:\n{errors.decode(errors='replace')}")
    # The JSON reader recurses once a level: give it a stack that holds them.
    found = {}
    threading.stack_size(512 << 20)
    reader = threading.Thread(target=lambda: found.update(document=json.loads(output)))
    reader.start()
    reader.join()
    deepest = check_tree(found["document"]["tree"], text, "nest.txt")
    # The root, the main definition's node, then one item a level and its leaves.
    if deepest != depth + 2:
        fail(f"the deep tree is {deepest} levels deep, not {depth + 2}")


def main():
    qen, work_dir = sys.argv[1], sys.argv[2]
    os.makedirs(work_dir, exist_ok=True)
    sys.setrecursionlimit(1000000)
    check_any_bytes(qen, work_dir)
    check_deep_tree(qen, work_dir)
    print("JSON trees checked")


main()
