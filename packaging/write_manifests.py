#!/usr/bin/env python3
"""Writes the winget manifest set and the Scoop manifest of a release into DIST/manifests/,
taking the version from the package names in DIST/SHA256SUMS and every hash from its lines,
so that neither is ever typed by hand. TOLBRISK_RELEASES names where the release's files are
downloaded from (each release in download/v<version>/, the newest also in latest/download/)."""
import json
import os
import re
import sys
from pathlib import Path

import yaml

RELEASES = os.environ.get("TOLBRISK_RELEASES", "https://github.com/tolbrisk/tolbrisk/releases")
IDENTIFIER = "Tolbrisk.Tolbrisk"
PUBLISHER = "the Tolbrisk authors"
SHORT_DESCRIPTION = "Renames the files of a folder by regular expressions"
WINGET_SCHEMA = "1.6.0"


def read_sums(dist):
    """The release's version and the SHA-256 of each of its files, by name."""
    sums = {}
    for line in (dist / "SHA256SUMS").read_text().splitlines():
        digest, name = line.split(maxsplit=1)
        sums[name.lstrip("*")] = digest
    versions = {m.group(1) for m in map(re.compile(r"tolbrisk-(.+)-windows-x64\.zip$").match, sums) if m}
    if len(versions) != 1:
        sys.exit(f"SHA256SUMS names {len(versions)} Windows zips, not one")
    return versions.pop(), sums


def write_yaml(path, kind, document):
    header = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{WINGET_SCHEMA}.schema.json\n"
    path.write_text(header + yaml.safe_dump(document, sort_keys=False, allow_unicode=True))


def write_winget(folder, version, sums):
    zip_name = f"tolbrisk-{version}-windows-x64.zip"
    setup_name = f"tolbrisk-{version}-windows-x64-setup.exe"
    download = f"{RELEASES}/download/v{version}"
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    folder.mkdir(parents=True)
    write_yaml(folder / f"{IDENTIFIER}.yaml", "version",
               {**common, "DefaultLocale": "en-US", "ManifestType": "version", "ManifestVersion": WINGET_SCHEMA})
    installers = [{
        "Architecture": "x64",
        "InstallerType": "zip",
        "NestedInstallerType": "portable",
        "NestedInstallerFiles": [{
            "RelativeFilePath": f"tolbrisk-{version}-windows-x64\\tolbrisk.exe",
            "PortableCommandAlias": "tolbrisk",
        }],
        "InstallerUrl": f"{download}/{zip_name}",
        "InstallerSha256": sums[zip_name].upper(),
    }]
    if setup_name in sums:
        installers.append({
            "Architecture": "x64",
            "InstallerType": "nullsoft",
            "Scope": "user",
            "InstallerUrl": f"{download}/{setup_name}",
            "InstallerSha256": sums[setup_name].upper(),
            # The key of its Apps & features entry, by which an installed copy is known.
            "ProductCode": "Tolbrisk",
        })
    write_yaml(folder / f"{IDENTIFIER}.installer.yaml", "installer", {
        **common,
        "MinimumOSVersion": "10.0.0.0",
        "Commands": ["tolbrisk"],
        "Installers": installers,
        "ManifestType": "installer",
        "ManifestVersion": WINGET_SCHEMA,
    })
    write_yaml(folder / f"{IDENTIFIER}.locale.en-US.yaml", "defaultLocale", {
        **common,
        "PackageLocale": "en-US",
        "Publisher": PUBLISHER,
        "PackageName": "Tolbrisk",
        "License": "MIT",
        "Copyright": "Copyright (c) 2026 the Tolbrisk authors",
        "ShortDescription": SHORT_DESCRIPTION,
        "Tags": ["rename", "regex", "files", "cli"],
        "ManifestType": "defaultLocale",
        "ManifestVersion": WINGET_SCHEMA,
    })


def write_scoop(path, version, sums):
    def zip_url(v):
        return f"{RELEASES}/download/v{v}/tolbrisk-{v}-windows-x64.zip"

    manifest = {
        "version": version,
        "description": SHORT_DESCRIPTION,
        "homepage": RELEASES.rsplit("/releases", 1)[0],
        "license": "MIT",
        "architecture": {"64bit": {
            "url": zip_url(version),
            "hash": sums[f"tolbrisk-{version}-windows-x64.zip"],
            "extract_dir": f"tolbrisk-{version}-windows-x64",
        }},
        "bin": "tolbrisk.exe",
        "checkver": {
            "url": f"{RELEASES}/latest/download/SHA256SUMS",
            "regex": r"tolbrisk-([\d.]+)-windows-x64\.zip",
        },
        "autoupdate": {"architecture": {"64bit": {
            "url": zip_url("$version"),
            "extract_dir": "tolbrisk-$version-windows-x64",
            "hash": {"url": "$baseurl/SHA256SUMS", "regex": r"$sha256\s+\*?$basename"},
        }}},
    }
    path.parent.mkdir(parents=True)
    path.write_text(json.dumps(manifest, indent=4) + "\n")


def main():
    dist = Path(sys.argv[1])
    version, sums = read_sums(dist)
    write_winget(dist / "manifests" / "winget", version, sums)
    write_scoop(dist / "manifests" / "scoop" / "tolbrisk.json", version, sums)


if __name__ == "__main__":
    main()
