#!/usr/bin/env python3
"""Writes core/translit_table.inc: ASCII replacements for code points 128 to
8482 (U+0080 to U+2122), used to turn UTF-8 text into plain ASCII.

Letters lose their diacritics (German umlauts become two letters), Greek and
Cyrillic letters are transliterated, punctuation and symbols become the
nearest ASCII sign or a short word. Combining marks map to nothing. Code
points without a sensible replacement are left out, so they show as ".".

Run once from the project root; the output is committed as data:
    python3 tools/gen_translit_table.py > core/translit_table.inc
"""
import sys
import unicodedata

FIRST, LAST = 0x80, 0x2122
COMBINING_BLOCKS = ((0x0300, 0x036F), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF), (0x20D0, 0x20FF))

# Replacements that decomposition alone does not give, or gives badly.
SPECIAL = {
    0x00A0: " ", 0x00A1: "!", 0x00A2: "c", 0x00A3: "GBP", 0x00A4: "*", 0x00A5: "YEN",
    0x00A6: "|", 0x00A7: "SS", 0x00A8: '"', 0x00A9: "(C)", 0x00AA: "a", 0x00AB: "<<",
    0x00AC: "!", 0x00AD: "", 0x00AE: "(R)", 0x00AF: "-", 0x00B0: "deg", 0x00B1: "+-",
    0x00B2: "2", 0x00B3: "3", 0x00B4: "'", 0x00B5: "u", 0x00B6: "P", 0x00B7: ".",
    0x00B8: ",", 0x00B9: "1", 0x00BA: "o", 0x00BB: ">>", 0x00BC: "1/4", 0x00BD: "1/2",
    0x00BE: "3/4", 0x00BF: "?", 0x00C4: "Ae", 0x00C5: "A", 0x00C6: "AE", 0x00D0: "D",
    0x00D6: "Oe", 0x00D7: "x", 0x00D8: "O", 0x00DC: "Ue", 0x00DE: "Th", 0x00DF: "ss",
    0x00E4: "ae", 0x00E6: "ae", 0x00F0: "d", 0x00F6: "oe", 0x00F7: "/", 0x00F8: "o",
    0x00FC: "ue", 0x00FE: "th",
    0x0110: "D", 0x0111: "d", 0x0126: "H", 0x0127: "h", 0x0131: "i", 0x0132: "IJ",
    0x0133: "ij", 0x0138: "k", 0x013F: "L", 0x0140: "l", 0x0141: "L", 0x0142: "l",
    0x0149: "'n", 0x014A: "N", 0x014B: "n", 0x0152: "OE", 0x0153: "oe", 0x0166: "T",
    0x0167: "t", 0x017F: "s",
    0x0180: "b", 0x0181: "B", 0x0187: "C", 0x0188: "c", 0x0189: "D", 0x018A: "D",
    0x0191: "F", 0x0192: "f", 0x0193: "G", 0x0197: "I", 0x0198: "K", 0x0199: "k",
    0x019A: "l", 0x019D: "N", 0x019E: "n", 0x019F: "O", 0x01A4: "P", 0x01A5: "p",
    0x01AB: "t", 0x01AC: "T", 0x01AD: "t", 0x01AE: "T", 0x01B2: "V", 0x01B3: "Y",
    0x01B4: "y", 0x01B5: "Z", 0x01B6: "z", 0x01C4: "DZ", 0x01C5: "Dz", 0x01C6: "dz",
    0x01C7: "LJ", 0x01C8: "Lj", 0x01C9: "lj", 0x01CA: "NJ", 0x01CB: "Nj", 0x01CC: "nj",
    0x01E4: "G", 0x01E5: "g", 0x01F1: "DZ", 0x01F2: "Dz", 0x01F3: "dz", 0x0221: "d",
    0x0234: "l", 0x0235: "n", 0x0236: "t", 0x0237: "j", 0x023A: "A", 0x023B: "C",
    0x023C: "c", 0x023D: "L", 0x023E: "T", 0x0243: "B", 0x0246: "E", 0x0247: "e",
    0x0248: "J", 0x0249: "j", 0x024C: "R", 0x024D: "r", 0x024E: "Y", 0x024F: "y",
    0x02B9: "'", 0x02BA: '"', 0x02BB: "'", 0x02BC: "'", 0x02BD: "'", 0x02C6: "^",
    0x02C8: "'", 0x02CB: "`", 0x02CD: "_", 0x02D0: ":", 0x02DC: "~",
    0x037E: ";", 0x0387: ".",
    # General punctuation.
    0x2010: "-", 0x2011: "-", 0x2012: "-", 0x2013: "-", 0x2014: "--", 0x2015: "--",
    0x2016: "||", 0x2017: "_", 0x2018: "'", 0x2019: "'", 0x201A: ",", 0x201B: "'",
    0x201C: '"', 0x201D: '"', 0x201E: ",,", 0x201F: '"', 0x2020: "+", 0x2021: "++",
    0x2022: "*", 0x2023: ">", 0x2024: ".", 0x2025: "..", 0x2026: "...", 0x2027: "-",
    0x2030: "0/00", 0x2031: "0/000", 0x2032: "'", 0x2033: '"', 0x2034: "'''",
    0x2035: "`", 0x2036: '``', 0x2037: "```", 0x2039: "<", 0x203A: ">", 0x203C: "!!",
    0x203D: "?!", 0x2043: "-", 0x2044: "/", 0x2047: "??", 0x2048: "?!", 0x2049: "!?",
    0x204E: "*", 0x2052: "%", 0x2053: "~", 0x205D: ":", 0x200B: "", 0x200C: "",
    0x200D: "", 0x2060: "",
    # Currency signs.
    0x20A0: "ECU", 0x20A1: "CL", 0x20A2: "Cr", 0x20A3: "Fr", 0x20A4: "L", 0x20A5: "mil",
    0x20A6: "N", 0x20A7: "Pts", 0x20A9: "W", 0x20AA: "NIS", 0x20AB: "d", 0x20AC: "EUR",
    0x20AD: "K", 0x20AE: "T", 0x20AF: "Dr", 0x20B1: "P", 0x20B2: "G", 0x20B4: "UAH",
    0x20B5: "C", 0x20B8: "T", 0x20B9: "Rs", 0x20BA: "TL", 0x20BD: "RUB", 0x20BF: "BTC",
    # Letterlike symbols.
    0x2100: "a/c", 0x2101: "a/s", 0x2103: "degC", 0x2105: "c/o", 0x2106: "c/u",
    0x2109: "degF", 0x2116: "No", 0x2117: "(P)", 0x2118: "P", 0x211E: "Rx",
    0x2120: "SM", 0x2121: "TEL", 0x2122: "TM",
}

GREEK = {
    "ALPHA": "a", "BETA": "b", "GAMMA": "g", "DELTA": "d", "EPSILON": "e", "ZETA": "z",
    "ETA": "e", "THETA": "th", "IOTA": "i", "KAPPA": "k", "LAMDA": "l", "MU": "m",
    "NU": "n", "XI": "x", "OMICRON": "o", "PI": "p", "RHO": "r", "SIGMA": "s",
    "FINAL SIGMA": "s", "TAU": "t", "UPSILON": "y", "PHI": "ph", "CHI": "ch",
    "PSI": "ps", "OMEGA": "o",
}

CYRILLIC = {
    "A": "a", "BE": "b", "VE": "v", "GHE": "g", "DE": "d", "IE": "e", "IO": "e",
    "ZHE": "zh", "ZE": "z", "I": "i", "SHORT I": "j", "KA": "k", "EL": "l", "EM": "m",
    "EN": "n", "O": "o", "PE": "p", "ER": "r", "ES": "s", "TE": "t", "U": "u",
    "EF": "f", "HA": "kh", "TSE": "ts", "CHE": "ch", "SHA": "sh", "SHCHA": "shch",
    "HARD SIGN": "", "YERU": "y", "SOFT SIGN": "", "E": "e", "YU": "yu", "YA": "ya",
    "UKRAINIAN IE": "ye", "BYELORUSSIAN-UKRAINIAN I": "i", "YI": "yi",
    "GHE WITH UPTURN": "g", "JE": "j", "DZE": "dz", "DJE": "dj", "TSHE": "c",
    "LJE": "lj", "NJE": "nj", "KJE": "kj", "DZHE": "dz", "SHORT U": "u",
    "GJE": "gj",
}


def capitalised(text, capital):
    if not text or not capital:
        return text
    return text[0].upper() + text[1:]


def script_letter(name, prefix, table):
    for case, capital in (("CAPITAL LETTER ", True), ("SMALL LETTER ", False)):
        head = prefix + " " + case
        if name.startswith(head):
            base = name[len(head):]
            for suffix in (" WITH TONOS", " WITH DIALYTIKA AND TONOS", " WITH DIALYTIKA",
                           " WITH GRAVE", " WITH DIAERESIS", " WITH BREVE"):
                if base.endswith(suffix):
                    base = base[: -len(suffix)]
            if base in table:
                return capitalised(table[base], capital)
    return None


def replacement(cp):
    if cp in SPECIAL:
        return SPECIAL[cp]
    ch = chr(cp)
    category = unicodedata.category(ch)
    if category == "Mn":
        # A combining accent belongs to the letter before it; the marks of
        # other scripts are left out like their letters.
        return "" if any(lo <= cp <= hi for lo, hi in COMBINING_BLOCKS) else None
    if category == "Zs":
        return " "
    if category == "Pd":
        return "-"
    name = unicodedata.name(ch, "")
    decomposed = unicodedata.normalize("NFKD", ch)
    base_name = unicodedata.name(decomposed[0], "") if decomposed else ""
    for prefix, table in (("GREEK", GREEK), ("CYRILLIC", CYRILLIC)):
        for candidate in (name, base_name):
            found = script_letter(candidate, prefix, table)
            if found is not None:
                return found
    stripped = "".join(c for c in decomposed if unicodedata.category(c) != "Mn")
    stripped = stripped.replace("\u2044", "/")
    if stripped and all(32 <= ord(c) < 127 for c in stripped):
        if stripped.strip() == "" and category not in ("Zs", "Zl", "Zp"):
            return None  # a lone spacing accent: nothing to show
        return stripped
    return None


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    out = sys.stdout
    out.write("// Generated by tools/gen_translit_table.py; edit the script, not this file.\n")
    out.write("// { code point, ASCII replacement }, sorted by code point.\n")
    count = 0
    for cp in range(FIRST, LAST + 1):
        text = replacement(cp)
        if text is None:
            continue
        out.write("{0x%04X, %s},\n" % (cp, c_string(text)))
        count += 1
    sys.stderr.write("%d entries\n" % count)


if __name__ == "__main__":
    main()
