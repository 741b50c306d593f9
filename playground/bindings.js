// The module's functions as JavaScript ones, for the page and its worker
// alike. Texts go in as UTF-8 bytes with their length, so a zero character
// in a text is parsed like any other byte.
function makeQenBindings(Module) {
  function withText(text, use) {
    const size = Module.lengthBytesUTF8(text);
    const pointer = Module._malloc(size + 1);
    try {
      Module.stringToUTF8(text, pointer, size + 1);
      return use(pointer, size);
    } finally {
      Module._free(pointer);
    }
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
            Module.UTF8ToString(Module._qen_playground_parse(grammarPointer, grammarSize, textPointer, textSize,
              settings.strict === false ? 0 : 1, settings.single ? 1 : 0, spacePointer,
              settings.budget || 0, shapePointer))))));
  }

  function parse(grammar, text, options) {
    return JSON.parse(parseText(grammar, text, options));
  }

  function dump(grammar) {
    return withText(grammar, (pointer, size) => Module.UTF8ToString(Module._qen_playground_dump(pointer, size)));
  }

  function diagrams(grammar) {
    return withText(grammar, (pointer, size) => Module.UTF8ToString(Module._qen_playground_diagrams(pointer, size)));
  }

  return { parse, parseText, dump, diagrams };
}
