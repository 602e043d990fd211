#!/usr/bin/env python3
"""Writes the seed inputs of fuzz/corpus from the repository's own fixtures: the sample files,
the demo clinic's catalogs, the tests' value texts and what the store writes for them.
Run from the repository root; found inputs that libFuzzer adds are kept beside the seeds."""
import hashlib
import json
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
TIMESTAMP_TAG = 0x5654


def save(target, data):
    if isinstance(data, str):
        data = data.encode()
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def head(major, arg):
    if arg < 24:
        return bytes([major << 5 | arg])
    for info, size in ((24, 1), (25, 2), (26, 4), (27, 8)):
        if arg < 1 << (8 * size):
            return bytes([major << 5 | info]) + arg.to_bytes(size, "big")
    raise ValueError(arg)


class Stamp:
    def __init__(self, micros):
        self.micros = micros


def cbor(value):
    """The store's encoding (ValueCodec): definite lengths, doubles as 64-bit floats."""
    if value is None:
        return b"\xf6"
    if value is True:
        return b"\xf5"
    if value is False:
        return b"\xf4"
    if isinstance(value, Stamp):
        return head(6, TIMESTAMP_TAG) + cbor(value.micros)
    if isinstance(value, int):
        return head(0, value) if value >= 0 else head(1, -1 - value)
    if isinstance(value, float):
        return b"\xfb" + struct.pack(">d", value)
    if isinstance(value, str):
        raw = value.encode()
        return head(3, len(raw)) + raw
    if isinstance(value, bytes):
        return head(2, len(value)) + value
    if isinstance(value, list):
        return head(4, len(value)) + b"".join(cbor(v) for v in value)
    if isinstance(value, dict):
        items = sorted(value.items())
        return head(5, len(items)) + b"".join(cbor(k) + cbor(v) for k, v in items)
    raise TypeError(value)


def fixtures():
    files = {}
    for folder in ("resources/samples", "resources/demo"):
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith(".json"):
                with open(os.path.join(ROOT, folder, name), "rb") as f:
                    files[folder + "/" + name] = f.read()
    return files


def main():
    files = fixtures()
    appointment = {
        "appointment_date": Stamp(1797154200000000), "appointment_status": 2,
        "patient_first_name": "Ravi", "patient_last_name": "Kumar", "patient_age": 41,
        "due_amount": 250.5, "is_flagged": True, "complaint": "Knee pain",
        "diagnosis": [{"diagnosis_id": 3, "diagnosis_name": "Sprain", "region_id": "r1",
                       "region_name": "Knee"}],
        "patient_symptoms": [{"symptoms": "Swelling", "duration": "2", "type": "Weeks"}],
        "clinical_report": ["https://example.invalid/r1.png"], "photo": b"\x89PNG\r\n",
        "notes": None, "ratio": 41.0, "nested": [[[1, [2, {"k": [3]}]]]],
    }
    # Stored documents: the test appointment and every object of the fixture files.
    save("document_decoder", cbor(appointment))
    save("document_decoder", cbor({}))
    save("document_decoder", cbor({"n": -(2**63), "m": 2**63 - 1, "d": float("nan")}))
    for text in files.values():
        data = json.loads(text)
        for element in (data if isinstance(data, list) else [data])[:6]:
            save("document_decoder", cbor(element))

    # Export files: the form export writes (both forms), and the fixtures as documents.
    save("export_reader", '[\n {"id":"a","n":1,"at":{"$timestamp":"2026-12-13T09:30:00Z"}},\n {"n":2.0}\n]')
    save("export_reader", '[{"$$$y":2,"$$x":1,"$id":"p1","id":"patient-7","n":3}]')
    save("export_reader", '[{"id":"x","b":{"$bytes":"iVBORw0K"},"d":{"$double":"NaN"},'
                          '"i":{"$double":"-Infinity"},"s":"\\u00fc\\ud83d\\ude00\\n"}]')
    save("export_reader", "[]")
    for text in files.values():
        save("export_reader", text)

    # Sample files.
    for name, text in files.items():
        if name.startswith("resources/samples"):
            save("sample_files", text)
    save("sample_files", '[{"writtenImage":"aGVsbG8=","exerciseName":"Squat","images":[]}]')

    # Values as typed after "field=".
    for text in ["41", "-3", "41.0", "4.1e1", ".5", "true", "null", "@2026-12-13T09:30:00Z",
                 "@2026-12-13T09:30:00.25Z", "@now", '"41"', "Knee pain", "", "12abc",
                 '[1, 2.0, "x"]', '{"drug_id": 3}', "1e999", "1e-400", "4.9e-324",
                 "notes=a=b", "x=[[[[1]]]]", 'seen={"$timestamp":"2026-12-13T09:30:00Z"}']:
        save("value_syntax", text)

    # What the change trigger sends.
    for payload in ['["appointments", "a1", "insert"]', '["appointments", "a1", "update"]',
                    '["doctors", "d/1", "delete"]', '["", "", "truncate"]', "[]", "not json"]:
        save("notification_payload", payload)


if __name__ == "__main__":
    main()
