#!/usr/bin/env python3
"""Every page in docs/ is linked from the README, and every docs/ link in the README (and in the
docs pages themselves) names a page that exists.  readme_links_check.py REPO"""
import re
import sys
from pathlib import Path

repo = Path(sys.argv[1])
readme = (repo / "README.md").read_text()
problems = []
for page in sorted((repo / "docs").glob("*.md")):
    if f"](docs/{page.name})" not in readme:
        problems.append(f"README.md does not link docs/{page.name}")
for source in [repo / "README.md", *sorted((repo / "docs").glob("*.md"))]:
    for target in sorted(set(re.findall(r"\bdocs/([\w.-]+\.md)", source.read_text()))):
        if not (repo / "docs" / target).is_file():
            problems.append(f"{source.relative_to(repo)} names docs/{target}, which is not there")
for p in problems:
    print("readme_links_check: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
