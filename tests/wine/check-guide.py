#!/usr/bin/python3
# Opens the packaged guide in headless Chromium, as a pilot's browser would,
# and checks that the page it builds holds the whole Markdown source:
#   check-guide.py GUIDE.html GUIDE.md WORK_DIR
# the same headings in the same order, the same tables with the same number
# of rows, the same code blocks, and the same words in the same order (so
# nothing is cut, dropped or left as raw Markdown); and that the page needs
# nothing from outside itself: no script, image, style sheet, frame or
# object, and every link an anchor on the page or a file beside it. A
# cross-reference to a section is such a link, not the section's title in
# quotes, so that a pilot can follow it.
#
# The source is read here on its own, line by line, not with the Markdown
# library that made the page.
import html.parser
import os
import re
import shutil
import subprocess
import sys


def fail(message):
    sys.stderr.write("FAIL: %s\n" % message)
    sys.exit(1)


def words(text):
    return re.findall(r"[A-Za-z0-9]+", text)


# --- The Markdown source --------------------------------------------------

def inline_text(text):
    """What a reader sees of one line of Markdown: code spans as they are,
    links by their text, no emphasis marks or raw tags."""
    parts = re.split(r"(`[^`]*`)", text)
    seen = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            seen.append(part[1:-1])
            continue
        part = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", part)
        part = re.sub(r"\]\([^)\s]*\)", "", part)  # the end of a link begun a line above
        part = re.sub(r"<(https?://[^>]+)>", r"\1", part)
        part = re.sub(r"</?[A-Za-z][^>]*>", " ", part)
        seen.append(part)
    return "".join(seen)


prose = []  # the source's lines outside code and tables, code spans taken out


def read_source(path):
    headings, tables, code_blocks, text = [], [], 0, []
    fence = None
    rows = None
    for line in open(path, encoding="utf-8").read().splitlines():
        if fence is not None:
            if line.strip().startswith(fence):
                fence = None
            else:
                text.append(line)
            continue
        opening = re.match(r"^\s*(```+|~~~+)", line)
        if opening:
            fence = opening.group(1)
            code_blocks += 1
            rows = None
            continue
        if line.lstrip().startswith("|"):
            if re.match(r"^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$", line):
                continue  # the line under the header row
            if rows is None:
                rows = 0
                tables.append(0)
            tables[-1] += 1
            text.append(" ".join(inline_text(cell) for cell in line.strip().strip("|").split("|")))
            continue
        rows = None
        heading = re.match(r"^(#{1,6})\s+(.*?)\s*#*\s*$", line)
        if heading:
            headings.append((len(heading.group(1)), " ".join(words(inline_text(heading.group(2))))))
            text.append(inline_text(heading.group(2)))
            continue
        line = re.sub(r"^\s*([-*+]|\d+\.)\s+", "", line)  # list marks
        text.append(inline_text(line))
        prose.append(re.sub(r"`[^`]*`", " ", line))
    return headings, tables, code_blocks, words("\n".join(text))


def quoted_titles(headings):
    """Section titles that the prose names in quotes instead of linking."""
    titles = {title for _, title in headings}
    # Across line ends and list marks: a quote may open on one line and
    # close on the next.
    joined = " ".join(prose)
    return sorted({quoted for quoted in re.findall(r'"([^"]{1,80})"', joined)
                   if " ".join(words(quoted)) in titles})


# --- The page Chromium built ----------------------------------------------

class Page(html.parser.HTMLParser):
    EXTERNAL = {"script", "img", "link", "iframe", "frame", "object", "embed", "audio",
                "video", "source", "base"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.headings, self.tables, self.code_blocks = [], [], 0
        self.ids, self.links, self.external, self.styles = set(), [], [], []
        self.words = []
        self.heading = None
        self.skip = 0  # inside the page's own additions: the contents, the version
        self.stack = []
        self.in_style = False
        self.in_body = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "body":
            self.in_body = True
        if tag in self.EXTERNAL:
            self.external.append(tag)
        for key, value in attrs.items():
            if key in ("src", "srcset", "background", "data") and value:
                self.external.append("%s=%s" % (key, value))
            if key == "style" and value:
                self.styles.append(value)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and attrs.get("href") is not None:
            self.links.append(attrs["href"])
        if tag == "style":
            self.in_style = True
        if tag in ("div", "p") and attrs.get("class") in ("contents", "version") or \
                self.skip and tag in ("div", "p"):
            self.skip += 1
        if tag in ("div", "p"):
            self.stack.append(tag)
        if re.match(r"^h[1-6]$", tag):
            self.heading = (int(tag[1]), [])
        if tag == "table":
            self.tables.append(0)
        if tag == "tr" and self.tables:
            self.tables[-1] += 1
        if tag == "pre":
            self.code_blocks += 1

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False
        if tag in ("div", "p") and self.stack:
            self.stack.pop()
            if self.skip:
                self.skip -= 1
        if self.heading and tag == "h%d" % self.heading[0]:
            self.headings.append((self.heading[0], " ".join(words("".join(self.heading[1])))))
            self.heading = None

    def handle_data(self, data):
        if self.in_style:
            self.styles.append(data)
            return
        if self.heading:
            self.heading[1].append(data)
        if self.in_body and not self.skip:
            self.words += words(data)


def dump_dom(page, work):
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        fail("no chromium on PATH (tools/setup.sh installs it)")
    profile = os.path.join(work, "chromium")
    shutil.rmtree(profile, ignore_errors=True)
    os.makedirs(profile)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + os.path.join(profile, "data"), "--dump-dom",
               "file://" + os.path.abspath(page)]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium will not start as root without it
    env = dict(os.environ, HOME=profile)
    env.pop("DISPLAY", None)
    run = subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)
    if run.returncode != 0 or "</html>" not in run.stdout:
        fail("chromium did not render %s (exit %d):\n%s" % (page, run.returncode, run.stderr[-2000:]))
    return run.stdout


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: check-guide.py GUIDE.html GUIDE.md WORK_DIR\n")
        return 2
    page_path, source_path, work = argv[1:]
    headings, tables, code_blocks, source_words = read_source(source_path)
    if not headings or not tables:
        fail("read no headings or no tables from %s" % source_path)
    unlinked = quoted_titles(headings)
    if unlinked:
        fail("sections named in quotes, not linked: %s" % ", ".join(unlinked))

    page = Page()
    page.feed(dump_dom(page_path, work))
    page.close()

    if page.external:
        fail("the page loads from outside itself: %s" % page.external)
    for style in page.styles:
        if re.search(r"url\s*\(|@import", style):
            fail("a style fetches something: %s" % style.strip()[:80])
    if page.headings != headings:
        fail("headings differ:\n  page:   %s\n  source: %s" % (page.headings, headings))
    if page.tables != tables:
        fail("tables differ, rows each: page %s, source %s" % (page.tables, tables))
    if page.code_blocks != code_blocks:
        fail("%d code blocks on the page, %d in the source" % (page.code_blocks, code_blocks))
    if page.words != source_words:
        at = next((i for i, (a, b) in enumerate(zip(page.words, source_words)) if a != b),
                  min(len(page.words), len(source_words)))
        fail("the text differs from word %d: page '%s', source '%s'"
             % (at, " ".join(page.words[at:at + 12]), " ".join(source_words[at:at + 12])))

    folder = os.path.dirname(os.path.abspath(page_path))
    for link in page.links:
        if link.startswith("#"):
            if link[1:] not in page.ids:
                fail("the link %s has no target on the page" % link)
        elif not re.match(r"^(https?|mailto):", link) and \
                not os.path.isfile(os.path.join(folder, link.split("#")[0])):
            fail("the link %s names a file that is not in the package" % link)
    print("ok: %d headings, %d tables, %d code blocks, %d words as in %s"
          % (len(headings), len(tables), code_blocks, len(source_words), os.path.basename(source_path)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
