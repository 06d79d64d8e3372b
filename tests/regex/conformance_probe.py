"""Runs regex_probe over JSON-lines cases and survives its crashes; reads the options that
name it and loads the rules that judge its answers (compare.py, kept beside the cases).

The probe answers one line per case and flushes each, so when it dies the number of answers
says which case killed it: that case gets {"ok": false, "error": "probe crashed ..."} and a
fresh probe goes on with the next one. A crash is then a disagreement like any other, and the
cases after it are still measured.
"""
import argparse
import importlib.util
import json
import os
import subprocess


def probe_argument_parser(doc):
    """A parser of the command line with the options that name the probe and what starts it."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--runner", action="append", default=[],
                    help="a word of the command that starts the probe, e.g. wine (repeatable)")
    return ap


def load_compare(folder):
    """The compare.py module of folder, loaded from its path: it is data beside the cases, on
    no import path."""
    spec = importlib.util.spec_from_file_location("compare", os.path.join(folder, "compare.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run_probe(command, lines, timeout=1200):
    """Answers (parsed JSON objects) for the request lines, in order, and the ids that crashed."""
    answers, crashed = [], []
    rest = list(lines)
    while rest:
        done = subprocess.run(command, input="".join(rest).encode("ascii"), stdout=subprocess.PIPE,
                              timeout=timeout)
        out = [json.loads(line) for line in done.stdout.decode("ascii").splitlines() if line.strip()]
        answers += out
        rest = rest[len(out):]
        if done.returncode == 0 or not rest:
            break
        case_id = json.loads(rest[0]).get("id")
        crashed.append(case_id)
        answers.append({"id": case_id, "ok": False, "error": f"probe crashed (exit {done.returncode})"})
        rest = rest[1:]
    return answers, crashed
