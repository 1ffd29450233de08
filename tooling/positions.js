'use strict';
// Offsets and editor positions in one file's text.
//
// The model counts code points from the start of a file; editors address text by zero-based
// line and UTF-16 column, and end a line at "\n", "\r\n" or "\r". A LineIndex converts between
// the two for one text. It is built once per text and answers each conversion by a binary
// search; a text without characters outside the Basic Multilingual Plane (the usual case) needs
// no table for the code point to UTF-16 step at all. A byte order mark that opens the text is not
// counted in positions: editors drop it from the text they show and address.

/** Index of the last element of the sorted `values` that is <= `target`, or -1. */
function lastAtMost(values, target) {
  let low = 0;
  let high = values.length - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >>> 1;
    if (values[middle] <= target) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

function checkCount(value, what) {
  if (!Number.isInteger(value) || value < 0) {
    throw new RangeError(`${what} must be a non-negative integer, not ${String(value)}`);
  }
}

class LineIndex {
  /** @param {string} text the whole text of a file */
  constructor(text) {
    if (typeof text !== 'string') throw new TypeError('LineIndex needs the text of a file as a string');
    this.text = text;
    // UTF-16 offsets at which each line starts.
    const starts = [0];
    // UTF-16 offsets of the high halves of surrogate pairs, in order.
    const pairs = [];
    for (let i = 0; i < text.length; i++) {
      const unit = text.charCodeAt(i);
      if (unit === 10) {
        starts.push(i + 1);
      } else if (unit === 13) {
        if (text.charCodeAt(i + 1) === 10) i++;
        starts.push(i + 1);
      } else if (unit >= 0xd800 && unit <= 0xdbff) {
        const next = text.charCodeAt(i + 1);
        if (next >= 0xdc00 && next <= 0xdfff) {
          pairs.push(i);
          i++;
        }
      }
    }
    this.lineStarts = starts;
    // UTF-16 units before the first character an editor shows (1 for a byte order mark).
    this.skipped = text.charCodeAt(0) === 0xfeff ? 1 : 0;
    this.pairs = pairs;
    this.codePoints = text.length - pairs.length;
  }

  /** The number of lines (a text that ends with a line break has an empty last line). */
  get lineCount() {
    return this.lineStarts.length;
  }

  /** UTF-16 offset of a code point offset; offsets past the end give the text's length. */
  utf16Of(offset) {
    checkCount(offset, 'an offset');
    if (offset >= this.codePoints) return this.text.length;
    if (this.pairs.length === 0) return offset;
    // The k-th pair starts at UTF-16 offset pairs[k], which is code point pairs[k] - k.
    let low = 0;
    let high = this.pairs.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (this.pairs[middle] - middle < offset) low = middle + 1;
      else high = middle;
    }
    return offset + low;
  }

  /** Code point offset of a UTF-16 offset; an offset inside a surrogate pair gives its character. */
  offsetOfUtf16(unit) {
    checkCount(unit, 'a UTF-16 offset');
    const clamped = Math.min(unit, this.text.length);
    if (this.pairs.length === 0) return clamped;
    // Pairs that end at or before `clamped` count one unit more than one code point each.
    const whole = lastAtMost(this.pairs, clamped - 2) + 1;
    const inside = whole < this.pairs.length && this.pairs[whole] === clamped - 1;
    return clamped - whole - (inside ? 1 : 0);
  }

  /** The editor position { line, character } of a code point offset (clamped to the end). */
  positionAt(offset) {
    const unit = this.utf16Of(offset);
    const line = lastAtMost(this.lineStarts, unit);
    const start = line === 0 ? Math.min(this.skipped, unit) : this.lineStarts[line];
    return { line, character: unit - start };
  }

  /**
   * The code point offset of an editor position. A character past the end of its line means the
   * end of the line (editors do the same); a line past the last means the end of the text.
   */
  offsetAt(position) {
    if (position === null || typeof position !== 'object') {
      throw new TypeError('a position is an object { line, character }');
    }
    const { line, character } = position;
    checkCount(line, 'a line');
    checkCount(character, 'a character');
    if (line >= this.lineStarts.length) return this.codePoints;
    const start = line === 0 ? this.skipped : this.lineStarts[line];
    const end = this.lineEnd(line);
    return this.offsetOfUtf16(Math.min(start + character, end));
  }

  /** UTF-16 offset where the content of `line` ends (before its line break). */
  lineEnd(line) {
    if (line + 1 >= this.lineStarts.length) return this.text.length;
    const next = this.lineStarts[line + 1];
    if (this.text.charCodeAt(next - 1) === 10 && this.text.charCodeAt(next - 2) === 13) return next - 2;
    return next - 1;
  }

  /** The editor range { start, end } of the code point range [start, end). */
  rangeOf(start, end) {
    return { start: this.positionAt(start), end: this.positionAt(end) };
  }

  /** The text of the code point range [start, end). */
  slice(start, end) {
    return this.text.slice(this.utf16Of(start), this.utf16Of(end));
  }
}

module.exports = { LineIndex };
