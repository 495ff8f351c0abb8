#!/usr/bin/env python3
"""Check the sample question bank for authoring mistakes.

Reads backend/content/sample (or the folder given as the first argument) and
prints one line per problem, naming the file and the question id. Exits 1 when
any problem is found, so it can run before a commit. Warnings (such as an
unused image) are printed but do not fail the run.

The server validates the bank again when it loads it; this tool exists so that
content authors see every mistake at once, with a readable location.
"""
import datetime
import html
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ROOT = os.path.normpath(os.path.join(HERE, "..", "sample"))

QUESTION_KEYS = {
    "id", "ref", "subcategory_id", "subject", "stem", "question", "options",
    "answer", "explanation", "option_notes", "learning_points", "references",
    "talmere", "under_review", "difficulty", "reviewed_at", "image", "credit",
}
REQUIRED_KEYS = QUESTION_KEYS - {"image", "credit"}
REFERENCE_KEYS = {"citation", "pmid", "url"}
ID_RE = re.compile(r"^q-\d{4}$")
CAT_RE = re.compile(r"^cat-[a-z0-9-]+$")
SUB_RE = re.compile(r"^sub-[a-z0-9-]+$")
IMAGE_RE = re.compile(r"^[a-z0-9][a-z0-9-]*\.png$")
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
MAX_IMAGE_BYTES = 150 * 1024


def normalise(text):
    """Case, dashes and spacing as a reader would ignore them."""
    text = re.sub(r"[\u2010-\u2015\u2212]", "-", text.casefold())
    return " ".join(text.split())


_labels = None


def diagram_labels(image):
    """The texts drawn in a diagram, joined in drawing order; None when it is not drawn by
    draw_images.py."""
    global _labels
    if _labels is None:
        _labels = {}
        try:
            sys.path.insert(0, HERE)
            import draw_images
        except ImportError:
            return None
        finally:
            sys.path.remove(HERE)
        for name, draw in draw_images.DIAGRAMS.items():
            texts = re.findall(r"<text[^>]*>(.*?)</text>", draw().svg())
            _labels[name] = normalise(" ".join(html.unescape(t) for t in texts))
    return _labels.get(image)


def check_diagram(where, q, report):
    """A diagram must not give its question's answer away: warns when the keyed option's text
    stands among the diagram's labels."""
    options, answer, image = q.get("options"), q.get("answer"), q.get("image")
    if not isinstance(image, str) or not isinstance(options, list):
        return
    if not isinstance(answer, int) or isinstance(answer, bool) or not 0 <= answer < len(options):
        return
    key = options[answer]
    labels = diagram_labels(image)
    if labels is None or not is_text(key):
        return
    if re.search(r"(?<!\w)" + re.escape(normalise(key)) + r"(?!\w)", labels):
        report.warn(where, f"the keyed option {'ABCDE'[answer]} ({key!r}) is written in the "
                           f"diagram {image}, which gives the answer away")


class Report:
    def __init__(self):
        self.problems = 0
        self.warnings = 0

    def problem(self, where, text):
        self.problems += 1
        print(f"{where}: {text}")

    def warn(self, where, text):
        self.warnings += 1
        print(f"{where}: warning: {text}")


def is_text(value):
    return isinstance(value, str) and value.strip() != ""


def load_json(path, where, report):
    try:
        with open(path, encoding="utf-8") as f:
            raw = f.read()
    except OSError as e:
        report.problem(where, f"cannot read: {e.strerror}")
        return None
    try:
        data = json.loads(raw)
    except json.JSONDecodeError as e:
        report.problem(where, f"not valid JSON (line {e.lineno}, column {e.colno}): {e.msg}")
        return None
    return data


def check_bank(root, report):
    """Checks bank.json; returns {subcategory id: (category id, subjects)} and the category ids."""
    where = "bank.json"
    bank = load_json(os.path.join(root, "bank.json"), where, report)
    subs, cats = {}, []
    if not isinstance(bank, dict):
        if bank is not None:
            report.problem(where, "top level must be an object")
        return subs, cats
    for key in ("name", "notice"):
        if not is_text(bank.get(key)):
            report.problem(where, f'"{key}" must be a non-empty text')
    if bank.get("sample") is not True:
        report.problem(where, '"sample" must be true for sample content')

    formats = bank.get("mock_formats")
    if not isinstance(formats, list) or not formats:
        report.problem(where, '"mock_formats" must be a non-empty array')
        formats = []
    codes = set()
    for i, fmt in enumerate(formats):
        fw = f"{where}: mock_formats[{i}]"
        if not isinstance(fmt, dict):
            report.problem(fw, "must be an object")
            continue
        for key in ("code", "name", "description"):
            if not is_text(fmt.get(key)):
                report.problem(fw, f'"{key}" must be a non-empty text')
        if fmt.get("code") in codes:
            report.problem(fw, f'repeated code "{fmt.get("code")}"')
        codes.add(fmt.get("code"))
        for key in ("questions", "minutes"):
            v = fmt.get(key)
            if not isinstance(v, int) or isinstance(v, bool) or v <= 0:
                report.problem(fw, f'"{key}" must be a positive whole number')

    categories = bank.get("categories")
    if not isinstance(categories, list) or not categories:
        report.problem(where, '"categories" must be a non-empty array')
        return subs, cats
    for ci, cat in enumerate(categories):
        cw = f"{where}: categories[{ci}]"
        if not isinstance(cat, dict):
            report.problem(cw, "must be an object")
            continue
        cid = cat.get("id")
        if not isinstance(cid, str) or not CAT_RE.match(cid):
            report.problem(cw, f'bad category id {cid!r}')
            continue
        cw = f"{where}: {cid}"
        if cid in cats:
            report.problem(cw, "repeated category id")
        cats.append(cid)
        if not is_text(cat.get("name")):
            report.problem(cw, '"name" must be a non-empty text')
        if "sort" in cat:
            report.warn(cw, '"sort" is ignored: topics show in the order of the file')
        sublist = cat.get("subcategories")
        if not isinstance(sublist, list) or not sublist:
            report.problem(cw, '"subcategories" must be a non-empty array')
            continue
        for si, sub in enumerate(sublist):
            if not isinstance(sub, dict):
                report.problem(f"{cw}: subcategories[{si}]", "must be an object")
                continue
            sid = sub.get("id")
            if not isinstance(sid, str) or not SUB_RE.match(sid):
                report.problem(f"{cw}: subcategories[{si}]", f"bad subcategory id {sid!r}")
                continue
            sw = f"{where}: {sid}"
            if sid in subs:
                report.problem(sw, "repeated subcategory id")
            if not is_text(sub.get("name")):
                report.problem(sw, '"name" must be a non-empty text')
            if "sort" in sub:
                report.warn(sw, '"sort" is ignored: subtopics show in the order of the file')
            subjects = sub.get("subjects")
            if not isinstance(subjects, list) or not all(is_text(s) for s in subjects):
                report.problem(sw, '"subjects" must be an array of non-empty texts')
                subjects = []
            elif not 2 <= len(subjects) <= 4:
                report.problem(sw, f"has {len(subjects)} subjects; 2 to 4 expected")
            if len(set(subjects)) != len(subjects):
                report.problem(sw, "repeated subject")
            subs[sid] = (cid, subjects)
    return subs, cats


def check_references(where, refs, report):
    if not isinstance(refs, list) or not refs:
        report.problem(where, '"references" must be a non-empty array')
        return
    for i, ref in enumerate(refs):
        rw = f"{where}: references[{i}]"
        if not isinstance(ref, dict):
            report.problem(rw, "must be an object")
            continue
        extra = set(ref) - REFERENCE_KEYS
        if extra:
            report.problem(rw, f"unknown keys {sorted(extra)}")
        if not is_text(ref.get("citation")):
            report.problem(rw, '"citation" must be a non-empty text')
        if "pmid" in ref and not (isinstance(ref["pmid"], str) and ref["pmid"].isdigit()):
            report.problem(rw, '"pmid" must be a text of digits')
        if "url" in ref and not (isinstance(ref["url"], str) and ref["url"].startswith("https://")):
            report.problem(rw, '"url" must be an https address')


def check_question(where, q, cat_id, subs, images_dir, report):
    missing = REQUIRED_KEYS - set(q)
    if missing:
        report.problem(where, f"missing keys {sorted(missing)}")
    extra = set(q) - QUESTION_KEYS
    if extra:
        report.problem(where, f"unknown keys {sorted(extra)}")

    ref = q.get("ref")
    if not isinstance(ref, int) or isinstance(ref, bool) or ref <= 0:
        report.problem(where, '"ref" must be a positive whole number')

    sid = q.get("subcategory_id")
    if sid not in subs:
        report.problem(where, f"unknown subcategory {sid!r}")
    else:
        owner, subjects = subs[sid]
        if owner != cat_id:
            report.problem(where, f"subcategory {sid} belongs to {owner}, not to this file's {cat_id}")
        subject = q.get("subject")
        if subject is not None and subject not in subjects:
            report.problem(where, f"subject {subject!r} is not listed under {sid}")

    for key in ("stem", "question", "explanation"):
        if not is_text(q.get(key)):
            report.problem(where, f'"{key}" must be a non-empty text')

    options = q.get("options")
    if not isinstance(options, list) or len(options) != 5 or not all(is_text(o) for o in options):
        report.problem(where, '"options" must be exactly five non-empty texts')
    elif len({o.strip().lower() for o in options}) != 5:
        report.problem(where, "two options have the same text")

    answer = q.get("answer")
    if not isinstance(answer, int) or isinstance(answer, bool) or not 0 <= answer <= 4:
        report.problem(where, '"answer" must be a whole number from 0 to 4')

    notes = q.get("option_notes")
    if not isinstance(notes, list) or len(notes) != 5 or not all(is_text(n) for n in notes):
        report.problem(where, '"option_notes" must be five non-empty texts, one per option')

    points = q.get("learning_points")
    if not isinstance(points, list) or not points or not all(is_text(p) for p in points):
        report.problem(where, '"learning_points" must be a non-empty array of texts')

    check_references(where, q.get("references"), report)

    for key in ("talmere", "under_review"):
        if not isinstance(q.get(key), bool):
            report.problem(where, f'"{key}" must be true or false')

    diff = q.get("difficulty")
    if diff not in (1, 2, 3) or isinstance(diff, bool):
        report.problem(where, '"difficulty" must be 1, 2 or 3')

    reviewed = q.get("reviewed_at")
    if reviewed is not None:
        try:
            if not isinstance(reviewed, str):
                raise ValueError
            datetime.date.fromisoformat(reviewed)
        except ValueError:
            report.problem(where, f'"reviewed_at" must be a YYYY-MM-DD date or null, found {reviewed!r}')

    image, credit = q.get("image"), q.get("credit")
    if ("image" in q) != ("credit" in q):
        report.problem(where, '"image" and "credit" go together')
    if "image" in q:
        if not isinstance(image, str) or not IMAGE_RE.match(image):
            report.problem(where, f"bad image file name {image!r}")
        else:
            path = os.path.join(images_dir, image)
            if not os.path.isfile(path):
                report.problem(where, f"image {image} is not in images/")
            else:
                with open(path, "rb") as f:
                    if f.read(8) != PNG_MAGIC:
                        report.problem(where, f"image {image} is not a PNG file")
                if os.path.getsize(path) > MAX_IMAGE_BYTES:
                    report.warn(where, f"image {image} is larger than {MAX_IMAGE_BYTES // 1024} KB")
        if "credit" in q and not is_text(credit):
            report.problem(where, '"credit" must be a non-empty text')
        check_diagram(where, q, report)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_ROOT
    report = Report()
    subs, cats = check_bank(root, report)
    qdir = os.path.join(root, "questions")
    images_dir = os.path.join(root, "images")
    ids, refs = {}, {}
    used_images = set()
    total = 0
    files = sorted(f for f in os.listdir(qdir) if f.endswith(".json")) if os.path.isdir(qdir) else []
    for name in files:
        where_file = f"questions/{name}"
        cat_id = name[:-len(".json")]
        if cat_id not in cats:
            report.problem(where_file, "file name does not match a category id in bank.json")
        data = load_json(os.path.join(qdir, name), where_file, report)
        if data is None:
            continue
        if not isinstance(data, dict) or not isinstance(data.get("questions"), list):
            report.problem(where_file, 'top level must be an object with a "questions" array')
            continue
        under_review = 0
        per_sub = {}
        for i, q in enumerate(data["questions"]):
            if not isinstance(q, dict):
                report.problem(f"{where_file}: [{i}]", "question must be an object")
                continue
            qid = q.get("id")
            if not isinstance(qid, str) or not ID_RE.match(qid):
                report.problem(f"{where_file}: [{i}]", f"bad question id {qid!r}")
                qid = f"[{i}]"
            where = f"{where_file}: {qid}"
            if qid in ids:
                report.problem(where, f"id already used in {ids[qid]}")
            ids.setdefault(qid, where_file)
            ref = q.get("ref")
            if isinstance(ref, int):
                if ref in refs:
                    report.problem(where, f"ref {ref} already used by {refs[ref]}")
                refs.setdefault(ref, qid)
            check_question(where, q, cat_id, subs, images_dir, report)
            if q.get("under_review") is True:
                under_review += 1
            if isinstance(q.get("image"), str):
                used_images.add(q["image"])
            per_sub[q.get("subcategory_id")] = per_sub.get(q.get("subcategory_id"), 0) + 1
            total += 1
        if not 1 <= under_review <= 2:
            report.warn(where_file, f"{under_review} questions under review; 1 or 2 expected")
        for sid, (owner, _) in subs.items():
            if owner == cat_id and sid not in per_sub:
                report.warn(where_file, f"no questions for {sid}")
    for cid in cats:
        if f"{cid}.json" not in files:
            report.warn("questions/", f"no question file for {cid}")
    if os.path.isdir(images_dir):
        for name in sorted(os.listdir(images_dir)):
            if name.endswith(".png") and name not in used_images:
                report.warn(f"images/{name}", "not used by any question")
    print(f"{total} questions in {len(files)} files; "
          f"{report.problems} problems, {report.warnings} warnings")
    return 1 if report.problems else 0


if __name__ == "__main__":
    sys.exit(main())
