'use strict';
// The two textual forms of a reference to an element entry: app.<type>.<name> and $<type>:<name>.

const ETS = /^app\.([^.]*)\.([\s\S]*)$/;
const JSON_FORM = /^\$([^:]*):([\s\S]*)$/;

/**
 * The element type and name a reference names. `app.string.title` and `$string:title` both give
 * { type: 'string', name: 'title' }; the type is the text up to the first "." (or ":"), the
 * name everything after it. Throws a TypeError for a non-string and an Error for other text.
 */
function parseReference(reference) {
  if (typeof reference !== 'string') {
    throw new TypeError(`a reference is a string such as app.string.title, not ${typeof reference}`);
  }
  const match = ETS.exec(reference) ?? JSON_FORM.exec(reference);
  if (match === null) {
    const error = new Error(
      `not a resource reference: ${JSON.stringify(reference)} (expected app.<type>.<name> or $<type>:<name>)`);
    error.code = 'ERR_INVALID_REFERENCE';
    throw error;
  }
  return { type: match[1], name: match[2] };
}

/** The lookup key of a type and a name (not shown to users). */
const keyOf = (type, name) => `${type}\u0000${name}`;

const etsForm = (type, name) => `app.${type}.${name}`;
const jsonForm = (type, name) => `$${type}:${name}`;

module.exports = { parseReference, keyOf, etsForm, jsonForm };
