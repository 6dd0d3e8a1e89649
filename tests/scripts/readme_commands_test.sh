#!/usr/bin/env bash
# The README's commands work as written: each command of a code block is
# one CI runs (.ci/run, the demos as their unattended --check), with the
# same settings, or, for a built program, is run here; every script the
# README names exists.
set -euo pipefail
src=${QEL_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
bin=${QEL_BINARY_DIR:-$src/build}
python3 - "$src" "$bin" <<'PY'
import os, re, shlex, subprocess, sys
src, bin_dir = sys.argv[1], sys.argv[2]
readme = open(os.path.join(src, "README.md"), encoding="utf-8").read().split("\n")
ci = open(os.path.join(src, ".ci/run"), encoding="utf-8").read().split("\n")
failures = []

def split_env(words):
    env = {}
    while words and re.fullmatch(r"[A-Z_][A-Z0-9_]*=.*", words[0]):
        k, v = words.pop(0).split("=", 1)
        env[k] = v
    return env, words

# Code blocks: lines indented by four spaces after a blank line or another
# such line.
commands, prev_blank_or_code = [], False
for line in readme:
    if line.startswith("    ") and line.strip() and prev_blank_or_code:
        commands.append(line.strip())
        prev_blank_or_code = True
    else:
        prev_blank_or_code = not line.strip()
if not commands:
    failures.append("no commands found in the README")

ci_runs = []
for line in ci:
    line = line.strip()
    if not line or line.startswith("#") or line.startswith("phase ") or "(" in line[:1]:
        continue
    try:
        env, rest = split_env(shlex.split(line))
    except ValueError:
        continue
    if rest[:1] == ["timeout"]:
        rest = rest[2:]
    ci_runs.append((env, rest))

demos = {"scripts/run-demo.sh", "scripts/run-quintel.sh"}
for cmd in commands:
    env, rest = split_env(shlex.split(cmd))
    if rest and rest[0].startswith("build/"):
        exe = os.path.join(bin_dir, rest[0][len("build/"):])
        r = subprocess.run([exe] + rest[1:], env={**os.environ, **env}, capture_output=True)
        if r.returncode != 0:
            failures.append(f"{cmd!r} ends with status {r.returncode}")
        continue
    wanted = [rest]
    if len(rest) == 2 and rest[0] == "bash" and rest[1] in demos:
        wanted.append(rest + ["--check"])
    if not any(r in wanted and all(e.get(k) == v for k, v in env.items()) for e, r in ci_runs):
        failures.append(f"{cmd!r} is not run by CI")
    print(f"README command: {cmd}")

for script in sorted(set(re.findall(r"scripts/[\w.-]+\.sh", "\n".join(readme)))):
    if not os.path.isfile(os.path.join(src, script)):
        failures.append(f"the README names {script}, which does not exist")

for f in failures:
    print("FAIL:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
