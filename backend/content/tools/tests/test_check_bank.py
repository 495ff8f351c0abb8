#!/usr/bin/env python3
"""The bank checker: the shipped bank is clean, and a diagram that names the keyed option is
reported."""
import contextlib
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_bank  # noqa: E402


def question(options, answer, image):
    return {"options": options, "answer": answer, "image": image}


class DiagramCheck(unittest.TestCase):
    def warnings(self, q):
        report = check_bank.Report()
        with contextlib.redirect_stdout(io.StringIO()) as out:
            check_bank.check_diagram("q", q, report)
        return report.warnings, out.getvalue()

    def test_keyed_label_is_reported(self):
        options = ["Femoral vein", "Femoral artery", "Femoral nerve", "Lacunar ligament", "Node"]
        count, text = self.warnings(question(options, 1, "femoral-sheath.png"))
        self.assertEqual(count, 1)
        self.assertIn("'Femoral artery'", text)

    def test_case_and_dashes_do_not_hide_it(self):
        options = ["a", "b", "1 - 15", "d", "e"]
        # The diagram writes "normal ICP 5–15 mmHg" with an en dash.
        self.assertEqual(self.warnings(question(["a", "5-15 MMHG", "c", "d", "e"], 1,
                                                "icp-volume-curve.png"))[0], 1)
        self.assertEqual(self.warnings(question(options, 2, "icp-volume-curve.png"))[0], 0)

    def test_only_whole_words(self):
        # "vein" alone is no label of its own; "Femoral vein" no longer stands in the diagram.
        options = ["vei", "Femoral vein", "c", "d", "e"]
        self.assertEqual(self.warnings(question(options, 0, "femoral-sheath.png"))[0], 0)
        self.assertEqual(self.warnings(question(options, 1, "femoral-sheath.png"))[0], 0)

    def test_unknown_diagram_is_skipped(self):
        self.assertEqual(self.warnings(question(["x"] * 5, 0, "not-drawn.png"))[0], 0)


class ShippedBank(unittest.TestCase):
    def test_no_problems_and_no_warnings(self):
        sys.argv = ["check_bank.py"]
        with contextlib.redirect_stdout(io.StringIO()) as out:
            status = check_bank.main()
        self.assertEqual(status, 0, out.getvalue())
        self.assertIn("0 problems, 0 warnings", out.getvalue())


if __name__ == "__main__":
    unittest.main()
