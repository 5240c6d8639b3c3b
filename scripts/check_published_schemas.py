#!/usr/bin/env python3
"""Checks every JSON Schema the operation catalogue publishes with an independent validator.

Runs the given test executable so that it writes the published contracts, with instances that must fit them and
instances that must not, then checks each contract against the JSON Schema draft 2020-12 meta-schema and each
instance against its contract (python3-jsonschema).

Usage: check_published_schemas.py <application_api_types_test executable>
"""
import json
import os
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator
from jsonschema.exceptions import SchemaError

DIALECT = "https://json-schema.org/draft/2020-12/schema"


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as scratch:
        dump = os.path.join(scratch, "schemas.json")
        env = dict(os.environ, QUILLET_SCHEMA_DUMP=dump)
        run = subprocess.run([sys.argv[1], "--gtest_filter=PublishedSchemas.*"], env=env, capture_output=True,
                             text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr, file=sys.stderr)
            return 1
        with open(dump, encoding="utf-8") as f:
            documents = json.load(f)

    failures = []
    instances = 0
    for doc in documents:
        name, schema = doc["name"], doc["schema"]
        if schema.get("$schema") != DIALECT:
            failures.append(f"{name}: $schema is not the draft 2020-12 meta-schema")
        try:
            Draft202012Validator.check_schema(schema)
        except SchemaError as e:
            failures.append(f"{name}: not a valid draft 2020-12 schema: {e.message}")
            continue
        validator = Draft202012Validator(schema)
        for instance in doc["valid"]:
            instances += 1
            errors = list(validator.iter_errors(instance))
            if errors:
                failures.append(f"{name}: {json.dumps(instance)[:200]} should fit: {errors[0].message[:200]}")
        for instance in doc["invalid"]:
            instances += 1
            if validator.is_valid(instance):
                failures.append(f"{name}: {json.dumps(instance)[:200]} should not fit")

    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(documents)} schemas, {instances} instances, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
