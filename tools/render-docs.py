#!/usr/bin/python3
# Turns the Markdown documents into the files of the release package, with
# Debian's python3-markdown (run with /usr/bin/python3: a python3 earlier on
# PATH may not have it):
#
#   render-docs.py html GUIDE.md OUT.html VERSION
#       one HTML file that any Windows browser opens with a double-click:
#       the styles inside it, no script, no image, nothing fetched, and only
#       ASCII bytes (every other character as a character reference), so the
#       page reads the same whatever encoding the browser guesses;
#   render-docs.py text CHANGELOG.md OUT.txt
#       plain text for Notepad: the Markdown marks taken out, headings
#       underlined, each level with a character of its own.
#
# Both write CR LF line ends.
import html
import re
import sys

import markdown

STYLE = """
body { font-family: Verdana, Tahoma, Arial, sans-serif; font-size: 90%;
       line-height: 1.45; color: #111; background: #fff;
       max-width: 48em; margin: 1em auto; padding: 0 1em; }
h1 { font-size: 170%; margin-bottom: 0.2em; }
h2 { font-size: 135%; margin-top: 1.6em; border-bottom: 1px solid #bbb; }
h3 { font-size: 112%; margin-top: 1.3em; }
p.version { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #999; padding: 0.25em 0.5em; text-align: left;
         vertical-align: top; }
th { background: #e8e8e8; }
code, pre { font-family: "Courier New", Courier, monospace; }
pre { background: #f4f4f4; border: 1px solid #ddd; padding: 0.5em;
      overflow: auto; }
div.contents { border: 1px solid #ccc; background: #fafafa;
               padding: 0.3em 1em; margin: 1em 0; }
div.contents p { margin: 0.4em 0 0 0; font-weight: bold; }
div.contents ul { margin: 0.3em 0 0.5em 0; }
"""


def write_crlf(path, text):
    with open(path, "w", encoding="ascii", errors="xmlcharrefreplace", newline="\r\n") as out:
        out.write(text)


def contents(tokens):
    """The sections below the title, two levels deep, as in-page links."""
    def items(children, depth):
        if not children or depth > 2:
            return ""
        rows = "".join(
            '<li><a href="#%s">%s</a>%s</li>\n'
            % (html.escape(t["id"]), html.escape(html.unescape(t["name"]), quote=False),
               items(t["children"], depth + 1))
            for t in children)
        return "<ul>\n" + rows + "</ul>"
    sections = tokens[0]["children"] if len(tokens) == 1 else tokens
    if not sections:
        return ""
    return '<div class="contents">\n<p>Contents</p>\n' + items(sections, 1) + "\n</div>\n"


def render_html(source, target, version):
    text = open(source, encoding="utf-8").read()
    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc", "sane_lists"],
                           output_format="html")
    body = md.convert(text)
    title = html.unescape(md.toc_tokens[0]["name"]) if md.toc_tokens else "Varnholt"
    # The contents go after the title, with the version under it.
    top = '<p class="version">Varnholt %s</p>\n%s' % (html.escape(version), contents(md.toc_tokens))
    end_of_title = body.find("</h1>")
    if end_of_title >= 0:
        at = end_of_title + len("</h1>") + 1
        body = body[:at] + top + body[at:]
    else:
        body = top + body
    page = ("<!DOCTYPE html>\n"
            '<html lang="en">\n<head>\n'
            '<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n%s\n</body>\n</html>\n"
            % (html.escape(title, quote=False), STYLE, body))
    write_crlf(target, page)


# A version's heading and the heading within it look different in Notepad,
# so that "For maintainers" does not read as a version of its own.
UNDERLINES = {1: "=", 2: "-", 3: "~"}


def plain(line):
    line = re.sub(r"\[([^\]]*)\]\(([^)]*)\)", r"\1 (\2)", line)  # [text](url)
    line = re.sub(r"\*\*([^*]+)\*\*", r"\1", line)
    return line.replace("`", "")


def render_text(source, target):
    out = []
    fenced = False
    for line in open(source, encoding="utf-8").read().splitlines():
        if line.startswith("```"):
            fenced = not fenced
            continue
        heading = re.match(r"^(#{1,3}) +(.*)$", line)
        if heading and not fenced:
            title = plain(heading.group(2))
            if out and out[-1] != "":
                out.append("")
            out += [title, UNDERLINES[len(heading.group(1))] * len(title)]
            continue
        out.append(line if fenced else plain(line))
    write_crlf(target, "\n".join(out).rstrip("\n") + "\n")


def main(argv):
    if len(argv) == 5 and argv[1] == "html":
        render_html(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "text":
        render_text(argv[2], argv[3])
    else:
        sys.stderr.write("usage: render-docs.py html GUIDE.md OUT.html VERSION\n"
                         "       render-docs.py text CHANGELOG.md OUT.txt\n")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
