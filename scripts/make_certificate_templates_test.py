#!/usr/bin/env python3
"""The certificate templates that ship are the ones their script writes: the script runs
into a folder of its own and each template it writes must equal, byte for byte, the one
in templates/. A template changed by hand, or a script changed without being run, names
the file and its first differing line."""
import difflib
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).with_name("make_certificate_templates.py")
TEMPLATES = pathlib.Path(__file__).resolve().parent.parent / "templates"


class CertificateTemplates(unittest.TestCase):
    def test_the_committed_templates_are_what_the_script_writes(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([sys.executable, str(SCRIPT), folder], check=True)
            written = sorted(pathlib.Path(folder).glob("*.rpt"))
            self.assertTrue(written, "the script wrote no template")
            for made in written:
                shipped = TEMPLATES / made.name
                with self.subTest(template=made.name):
                    self.assertTrue(shipped.exists(), f"{shipped} is not committed")
                    if made.read_bytes() == shipped.read_bytes():
                        continue
                    diff = difflib.unified_diff(
                        shipped.read_text().splitlines(), made.read_text().splitlines(),
                        f"templates/{made.name}", f"written by {SCRIPT.name}", lineterm="", n=2)
                    self.fail(f"{made.name} differs from what {SCRIPT.name} writes "
                              "(run the script, or carry the change into it):\n" +
                              "\n".join(list(diff)[:40]))


if __name__ == "__main__":
    unittest.main()
