// The module's functions as JavaScript ones, for the page and its worker
// alike. Texts go in as UTF-8 bytes with their length, so a zero character
// in a text is parsed like any other byte.
function makeQenBindings(Module) {
  // A UTF-8 character takes at most three bytes per UTF-16 unit of the text.
  const encoder = new TextEncoder();
  function withText(text, use) {
    const room = text.length * 3 + 1;
    const pointer = Module._malloc(room);
    try {
      const { written } = encoder.encodeInto(text, Module.HEAPU8.subarray(pointer, pointer + room));
      Module.HEAPU8[pointer + written] = 0;
      return use(pointer, written);
    } finally {
      Module._free(pointer);
    }
  }

  // An answer of the module as a string: its bytes decoded at once, their
  // length asked of the module (a tree's JSON runs to megabytes, and finding
  // its end byte by byte in JavaScript costs more than the decoding).
  const decoder = new TextDecoder("utf-8");
  function answer(pointer) {
    return decoder.decode(Module.HEAPU8.subarray(pointer, pointer + Module._qen_playground_answer_size()));
  }

  // Options: strict (true unless given false, as `qen parse` is strict unless
  // told --lenient), single (boolean), space (the white-space set with the
  // escapes of `qen parse --space`, empty for the default), budget
  // (steps per byte of text, 0 for the default) and shape ("full", "tokens"
  // or "compact", as `qen parse --shape`; full when left out).
  // The answer as JSON text, as the module writes it.
  function parseText(grammar, text, options) {
    const settings = options || {};
    return withText(grammar, (grammarPointer, grammarSize) =>
      withText(text, (textPointer, textSize) =>
        withText(settings.space || "", (spacePointer) =>
          withText(settings.shape || "full", (shapePointer) =>
            answer(Module._qen_playground_parse(grammarPointer, grammarSize, textPointer, textSize,
              settings.strict === false ? 0 : 1, settings.single ? 1 : 0, spacePointer,
              settings.budget || 0, shapePointer))))));
  }

  function parse(grammar, text, options) {
    return JSON.parse(parseText(grammar, text, options));
  }

  function dump(grammar) {
    return withText(grammar, (pointer, size) => answer(Module._qen_playground_dump(pointer, size)));
  }

  function program(grammar) {
    return withText(grammar, (pointer, size) => answer(Module._qen_playground_program(pointer, size)));
  }

  function diagrams(grammar) {
    return withText(grammar, (pointer, size) => answer(Module._qen_playground_diagrams(pointer, size)));
  }

  return { parse, parseText, dump, program, diagrams };
}
