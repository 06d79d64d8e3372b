#!/usr/bin/env python3
"""Checks the manifests that write_manifests.py made in DIST/manifests/: each against its
schema kept in packaging/schemas/, offline, and their versions and hashes against
DIST/SHA256SUMS. Prints one line per manifest; exits 1 with the reasons when one fails."""
import json
import sys
from pathlib import Path

import jsonschema
import yaml

sys.dont_write_bytecode = True  # the tree stays as it was
from write_manifests import read_sums  # noqa: E402

SCHEMAS = Path(__file__).resolve().parent / "schemas"


def schema_errors(document, schema_file):
    schema = json.loads((SCHEMAS / schema_file).read_text())
    # winget's installer schema names its draft with a trailing "#" that jsonschema does not know.
    draft = jsonschema.Draft202012Validator if "2020-12" in schema["$schema"] else jsonschema.Draft7Validator
    validator = draft(schema, format_checker=jsonschema.FormatChecker())
    return [f"{'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}" for e in validator.iter_errors(document)]


def main():
    dist = Path(sys.argv[1])
    release, sums = read_sums(dist)
    failures = []

    def check(path, document, schema_file, version, hashes):
        errors = schema_errors(document, schema_file)
        if version != release:
            errors.append(f"version {version} is not that of the zip in SHA256SUMS ({release})")
        errors += [f"{url}: {digest} is not its hash in SHA256SUMS" for url, digest in hashes
                   if sums.get(url.rsplit("/", 1)[-1], "").lower() != digest.lower()]
        print(f"{path.relative_to(dist)}: {'valid' if not errors else 'INVALID'}")
        failures.extend(f"{path.relative_to(dist)}: {error}" for error in errors)

    winget = sorted((dist / "manifests" / "winget").glob("*.yaml"))
    if len(winget) != 3:
        failures.append(f"manifests/winget holds {len(winget)} files, not the version, installer and locale files")
    for path in winget:
        document = yaml.safe_load(path.read_text())
        kind = document.get("ManifestType", "")
        hashes = [(i["InstallerUrl"], i["InstallerSha256"]) for i in document.get("Installers", [])]
        check(path, document, f"manifest.{kind}.1.6.0.json", document.get("PackageVersion"), hashes)

    scoop = dist / "manifests" / "scoop" / "tolbrisk.json"
    document = json.loads(scoop.read_text())
    bits = document["architecture"]["64bit"]
    check(scoop, document, "scoop-manifest.schema.json", document["version"], [(bits["url"], bits["hash"])])

    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
