"""qen dump --svg on every shipped grammar, read back with Python's XML
parser: the document is well-formed SVG with one definition group for each
definition the book dump counts (the header line of a version 1 dump, the
lines of a version 2 one).

    svg_check.py QEN SOURCE_DIR
"""
import glob
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"


def main():
    qen, source = sys.argv[1], sys.argv[2]
    grammars = sorted(glob.glob(os.path.join(source, "data", "*.def.txt")) +
                      glob.glob(os.path.join(source, "examples", "*", "grammar.def.txt")))
    failed = 0
    for grammar in grammars:
        drawn = subprocess.run([qen, "dump", "--svg", grammar], capture_output=True, check=True).stdout
        dump = subprocess.run([qen, "dump", grammar], capture_output=True, check=True).stdout.decode("latin-1")
        if dump.startswith("%qen 2;"):  # a version 2 book dumps as its text: one definition a line
            definitions = len([line for line in dump.splitlines()[1:] if line.strip()])
        else:
            definitions = 1 + int(re.search(r"book has\s+(\d+) sub definitions", dump)[1])
        try:
            root = ElementTree.fromstring(drawn)
        except ElementTree.ParseError as error:
            print("%s: not well-formed XML: %s" % (grammar, error))
            failed += 1
            continue
        groups = [g for g in root.iter(SVG + "g") if g.get("class") == "definition"]
        if root.tag != SVG + "svg" or len(groups) != definitions:
            print("%s: %s with %d definition groups for %d definitions" % (grammar, root.tag, len(groups), definitions))
            failed += 1
    print("%d of %d grammars drawn as well-formed SVG" % (len(grammars) - failed, len(grammars)))
    return 1 if failed or not grammars else 0


if __name__ == "__main__":
    sys.exit(main())
