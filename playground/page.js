"use strict";
// The playground page: two editors, a worker that parses after each pause in
// typing, and the views of its answer (tree, problems, diagrams, book dump, program).
// Spans in the answer are byte offsets of the UTF-8 text; the editors count
// UTF-16 units, so every span is converted through the maps of `positions`.
(function () {
  const byId = (id) => document.getElementById(id);
  const pause = 250; // milliseconds of quiet before a parse
  const watchdog = 5000; // a parse still running then is stopped with its worker
  const storageKey = "qen-playground";

  const sources = {
    module: byId("qen-module").textContent,
    bindings: byId("qen-bindings").textContent,
    worker: byId("qen-worker").textContent,
  };

  // ---- window.qen: the same module on the page's thread, for scripts and tests.
  const script = document.createElement("script");
  script.textContent = sources.module + "\n" + sources.bindings;
  document.head.appendChild(script);
  let mainBindings = null;
  const notReady = () => {
    throw new Error("qen is still loading: wait for qen.ready");
  };
  window.qen = {
    ready: createQenModule().then((Module) => {
      mainBindings = makeQenBindings(Module);
    }),
    parse: (grammar, text, options) => (mainBindings ? mainBindings.parse(grammar, text, options) : notReady()),
    parseText: (grammar, text, options) => (mainBindings ? mainBindings.parseText(grammar, text, options) : notReady()),
    dump: (grammar) => (mainBindings ? mainBindings.dump(grammar) : notReady()),
    program: (grammar) => (mainBindings ? mainBindings.program(grammar) : notReady()),
    diagrams: (grammar) => (mainBindings ? mainBindings.diagrams(grammar) : notReady()),
    timings: {},
  };

  // ---- Positions: UTF-8 byte offsets against UTF-16 indexes of one text.
  function positions(text) {
    const bytes = new TextEncoder().encode(text);
    const unitOfByte = new Uint32Array(bytes.length + 1);
    const byteOfUnit = new Uint32Array(text.length + 1);
    let unit = 0;
    for (let byte = 0; byte < bytes.length; ) {
      const code = text.codePointAt(unit);
      const width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
      const units = code >= 0x10000 ? 2 : 1;
      for (let k = 0; k < width; ++k) unitOfByte[byte + k] = unit;
      for (let k = 0; k < units; ++k) byteOfUnit[unit + k] = byte;
      byte += width;
      unit += units;
    }
    unitOfByte[bytes.length] = text.length;
    byteOfUnit[text.length] = bytes.length;
    return { bytes, unitOfByte, byteOfUnit };
  }

  // ---- Editors: line numbers, tabs kept, and marks drawn behind the text.
  function makeEditor(name) {
    const box = byId(name + "-editor");
    const area = byId(name);
    const gutter = box.querySelector(".gutter");
    const backdrop = box.querySelector(".backdrop");
    const editor = { area, marks: [] };
    const sync = () => {
      backdrop.scrollTop = area.scrollTop;
      backdrop.scrollLeft = area.scrollLeft;
      gutter.scrollTop = area.scrollTop;
    };
    editor.refresh = () => {
      const lines = area.value.split("\n").length;
      let numbers = "";
      for (let line = 1; line <= lines; ++line) numbers += line + "\n";
      gutter.textContent = numbers + "\n";
      drawMarks();
      sync();
    };
    // Marks: {from, to, kind, begin, end} in UTF-16 units; an empty mark
    // (a place at the end of a line or of the text) is drawn one space wide.
    function drawMarks() {
      const text = area.value;
      const marks = editor.marks.slice().sort((a, b) => a.from - b.from);
      backdrop.textContent = "";
      let at = 0;
      for (const mark of marks) {
        const from = Math.max(mark.from, at);
        const to = Math.max(mark.to, from);
        backdrop.append(text.slice(at, from));
        const element = document.createElement("mark");
        element.className = mark.kind;
        if (mark.begin !== undefined) {
          element.dataset.begin = mark.begin;
          element.dataset.end = mark.end;
        }
        const inside = text.slice(from, to);
        element.textContent = inside === "" || inside === "\n" ? " " : inside;
        backdrop.append(element);
        if (inside === "\n") backdrop.append("\n");
        at = to;
      }
      backdrop.append(text.slice(at) + "\n ");
    }
    editor.setMarks = (marks) => {
      editor.marks = marks;
      drawMarks();
      sync();
    };
    area.addEventListener("scroll", sync);
    area.addEventListener("keydown", (event) => {
      if (event.key !== "Tab" || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      area.setRangeText("\t", area.selectionStart, area.selectionEnd, "end");
      area.dispatchEvent(new Event("input"));
    });
    return editor;
  }

  const grammarEditor = makeEditor("grammar");
  const textEditor = makeEditor("text");
  const status = byId("status");
  const treeView = byId("tree");
  const problemsView = byId("problems");
  const options = {
    strict: byId("strict"),
    single: byId("single"),
    space: byId("space"),
    budget: byId("budget"),
    shape: byId("shape"),
  };

  function setStatus(text, kind) {
    status.textContent = text;
    status.className = kind || "";
  }

  // ---- State: grammar, text and options in the address and in local storage.
  function currentState() {
    return {
      grammar: grammarEditor.area.value,
      text: textEditor.area.value,
      options: currentOptions(),
    };
  }

  function currentOptions() {
    return {
      strict: options.strict.checked,
      single: options.single.checked,
      space: options.space.value,
      budget: Number(options.budget.value) || 0,
      shape: options.shape.value,
    };
  }

  function encodeState(state) {
    const bytes = new TextEncoder().encode(JSON.stringify(state));
    let binary = "";
    for (const byte of bytes) binary += String.fromCharCode(byte);
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function decodeState(encoded) {
    try {
      const binary = atob(encoded.replace(/-/g, "+").replace(/_/g, "/"));
      const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
      const state = JSON.parse(new TextDecoder().decode(bytes));
      return typeof state.grammar === "string" && typeof state.text === "string" ? state : null;
    } catch (error) {
      return null;
    }
  }

  function applyState(state) {
    grammarEditor.area.value = state.grammar;
    textEditor.area.value = state.text;
    const given = state.options || {};
    options.strict.checked = !!given.strict;
    options.single.checked = !!given.single;
    options.space.value = given.space || "";
    options.budget.value = given.budget || 1000;
    options.shape.value = ["tokens", "compact"].includes(given.shape) ? given.shape : "full";
    grammarEditor.refresh();
    textEditor.refresh();
  }

  function saveState() {
    const encoded = encodeState(currentState());
    history.replaceState(null, "", "#" + encoded);
    try {
      localStorage.setItem(storageKey, encoded);
    } catch (error) {
      // Storage may be off (private windows, some file:// settings); the address still holds the state.
    }
  }

  function storedState() {
    if (location.hash.length > 1) {
      const state = decodeState(location.hash.slice(1));
      if (state) return state;
    }
    try {
      const stored = localStorage.getItem(storageKey);
      if (stored) return decodeState(stored);
    } catch (error) {
      return null;
    }
    return null;
  }

  // ---- Examples: the shipped grammars with a sample text each.
  const examples = new Map();
  for (const element of document.querySelectorAll("script.example")) {
    const example = examples.get(element.dataset.name) || { options: {} };
    if (element.dataset.part === "grammar") {
      const flags = (element.dataset.options || "").split(" ");
      example.options = {
        strict: flags.includes("strict"),
        single: flags.includes("single"),
        space: flags.includes("json-space") ? "\\x20\\t\\n\\r" : "",
        budget: 1000,
      };
      example.grammar = element.textContent;
    } else {
      example.text = element.textContent;
    }
    examples.set(element.dataset.name, example);
  }
  const exampleMenu = byId("examples");
  for (const name of examples.keys()) exampleMenu.add(new Option(name, name));
  exampleMenu.addEventListener("change", () => {
    const example = examples.get(exampleMenu.value);
    if (!example) return;
    applyState({ grammar: example.grammar, text: example.text, options: example.options });
    changed();
  });

  // ---- The worker and its requests.
  let worker = null;
  let latest = 0;
  let waitTimer = 0;
  let watchTimer = 0;
  let editsWaiting = false; // an edit came after the last request: its answer is already old

  function startWorker() {
    const blob = new Blob([sources.module, "\n", sources.bindings, "\n", sources.worker], {
      type: "text/javascript",
    });
    worker = new Worker(URL.createObjectURL(blob));
    worker.onmessage = (event) => {
      if (event.data.id !== latest || editsWaiting) return;
      clearTimeout(watchTimer);
      if (event.data.failure) {
        worker.terminate();
        startWorker();
        setStatus("stopped: the parse failed in the module (" + event.data.failure + ")", "failed");
        return;
      }
      show(event.data);
    };
  }

  function parseNow() {
    editsWaiting = false;
    const request = { id: ++latest, grammar: grammarEditor.area.value, text: textEditor.area.value, options: currentOptions() };
    setStatus("parsing");
    clearTimeout(watchTimer);
    watchTimer = setTimeout(() => {
      // A parse this long means a budget far above the default; the worker is
      // replaced so the next edit parses at once.
      worker.terminate();
      startWorker();
      setStatus("stopped: the parse ran longer than " + watchdog / 1000 + " s", "failed");
    }, watchdog);
    worker.postMessage(request);
  }

  function changed() {
    editsWaiting = true;
    setStatus("waiting");
    grammarEditor.refresh();
    textEditor.refresh();
    saveState();
    clearTimeout(waitTimer);
    waitTimer = setTimeout(parseNow, pause);
  }

  // ---- Showing an answer.
  let shown = null; // {result, places, root}

  function show(answer) {
    const text = textEditor.area.value;
    const places = { text: positions(text), grammar: positions(grammarEditor.area.value) };
    const result = answer.result;
    shown = { result, places, text, root: result.tree };
    byId("dump").textContent = answer.dump;
    byId("program").textContent = answer.program;
    byId("diagrams").innerHTML = answer.diagrams;
    showProblems(result.problems, places);
    showTree(result.tree, places.text, text);
    const failure = result.problems.find((problem) => problem.source === "text" && problem.expected);
    const grammarErrors = result.problems.filter((problem) => problem.source === "grammar" && problem.level === "error");
    if (result.tree) {
      setStatus("parsed in " + answer.milliseconds.toFixed(1) + " ms", "ok");
      if (window.qen.timings.firstTree === undefined) window.qen.timings.firstTree = performance.now();
    } else if (failure) {
      setStatus("failed at " + failure.line + ":" + failure.column + ": " + failure.message, "failed");
    } else if (grammarErrors.length) {
      setStatus("the grammar has " + grammarErrors.length + " error(s)", "failed");
    } else {
      setStatus("no tree", "failed");
    }
  }

  function unitRange(map, begin, end) {
    const last = map.unitOfByte.length - 1;
    return { from: map.unitOfByte[Math.min(begin, last)], to: map.unitOfByte[Math.min(end, last)] };
  }

  function problemMarks(problems, source, map) {
    return problems
      .filter((problem) => problem.source === source && problem.level !== "note")
      .map((problem) => {
        const range = unitRange(map, problem.offset, problem.offset + 1);
        return { from: range.from, to: Math.max(range.to, range.from), kind: problem.level };
      });
  }

  function foundText(found) {
    if (found < 0) return "end of text";
    if (found >= 0x20 && found < 0x7f) return "'" + String.fromCharCode(found) + "'";
    return "byte 0x" + found.toString(16).padStart(2, "0");
  }

  function showProblems(problems, places) {
    problemsView.textContent = "";
    for (const problem of problems) {
      const item = document.createElement("li");
      item.className = problem.level;
      item.dataset.source = problem.source;
      item.dataset.line = problem.line;
      item.dataset.column = problem.column;
      let line = problem.source + " " + problem.line + ":" + problem.column + ": " + problem.level + ": " + problem.message;
      if (problem.expected)
        line += " [expected: " + problem.expected.join(", ") + "; found: " + foundText(problem.found) + "]";
      item.textContent = line;
      item.addEventListener("click", () => {
        const editor = problem.source === "grammar" ? grammarEditor : textEditor;
        const at = unitRange(places[problem.source], problem.offset, problem.offset).from;
        editor.area.focus();
        editor.area.setSelectionRange(at, at);
      });
      problemsView.append(item);
    }
    grammarEditor.setMarks(problemMarks(problems, "grammar", places.grammar));
    textEditor.setMarks(problemMarks(problems, "text", places.text));
  }

  // ---- The tree: built lazily, a node's children when it is first opened.
  function isLeaf(node) {
    return node.children === undefined;
  }

  function excerpt(node, map, text) {
    const range = unitRange(map, node.begin, node.end);
    const piece = text.slice(range.from, range.to);
    const short = piece.length > 24 ? piece.slice(0, 24) + "…" : piece;
    return JSON.stringify(short);
  }

  function linkParents(root) {
    const stack = [root];
    while (stack.length) {
      const node = stack.pop();
      if (isLeaf(node)) continue;
      for (const child of node.children) {
        child.parent = node;
        stack.push(child);
      }
    }
  }

  function nodeElement(node, map, text) {
    const item = document.createElement("li");
    const row = document.createElement("div");
    row.className = "node";
    row.dataset.begin = node.begin;
    row.dataset.end = node.end;
    row.dataset.name = node.name;
    const toggle = document.createElement("span");
    toggle.className = "toggle";
    toggle.textContent = isLeaf(node) || node.children.length === 0 ? "" : "▸";
    const label = document.createElement("span");
    label.className = "name";
    label.textContent = node.name === "" ? "(root)" : node.name;
    const span = document.createElement("span");
    span.className = "span";
    span.textContent = " [" + node.begin + ", " + node.end + ")";
    const shownText = document.createElement("span");
    shownText.className = "excerpt";
    shownText.textContent = " " + (isLeaf(node) ? foundText(node.character) : excerpt(node, map, text));
    row.append(toggle, label, span, shownText);
    item.append(row);
    node.element = item;
    row.addEventListener("mouseenter", () => highlight(node));
    row.addEventListener("mouseleave", () => highlight(selected));
    row.addEventListener("click", (event) => {
      if (event.target === toggle) setOpen(node, !node.open);
      else select(node, false);
    });
    return item;
  }

  function setOpen(node, open) {
    if (isLeaf(node) || node.children.length === 0) return;
    node.open = open;
    node.element.querySelector(".toggle").textContent = open ? "▾" : "▸";
    let list = node.element.querySelector(":scope > ul");
    if (open && !list) {
      list = document.createElement("ul");
      for (const child of node.children) list.append(nodeElement(child, shown.places.text, shown.text));
      node.element.append(list);
    }
    if (list) list.hidden = !open;
  }

  let selected = null;

  function showTree(root, map, text) {
    treeView.textContent = "";
    selected = null;
    if (!root) return;
    linkParents(root);
    const list = document.createElement("ul");
    list.append(nodeElement(root, map, text));
    treeView.append(list);
    setOpen(root, true);
    for (const child of root.children.slice(0, 50)) setOpen(child, true);
  }

  function highlight(node) {
    const marks = textEditor.marks.filter((mark) => mark.kind !== "hl");
    if (node && shown) {
      const range = unitRange(shown.places.text, node.begin, node.end);
      marks.push({ from: range.from, to: range.to, kind: "hl", begin: node.begin, end: node.end });
    }
    textEditor.setMarks(marks);
  }

  function select(node, fromCaret) {
    if (selected && selected.element) selected.element.firstChild.classList.remove("selected");
    selected = node;
    for (let up = node.parent; up; up = up.parent) if (!up.open) setOpen(up, true);
    const row = node.element.firstChild;
    row.classList.add("selected");
    if (fromCaret) row.scrollIntoView({ block: "nearest" });
    highlight(node);
  }

  // The deepest node whose span holds the byte at the caret.
  function deepestAt(byte) {
    let node = shown && shown.root;
    if (!node || byte < node.begin || byte >= node.end) return null;
    for (;;) {
      if (isLeaf(node)) return node;
      const child = node.children.find((each) => each.begin <= byte && byte < each.end);
      if (!child) return node;
      node = child;
    }
  }

  function caretMoved() {
    if (!shown || shown.text !== textEditor.area.value) return;
    const unit = textEditor.area.selectionStart;
    const node = deepestAt(shown.places.text.byteOfUnit[unit]);
    if (node) select(node, true);
  }

  // ---- Wiring.
  for (const button of document.querySelectorAll(".tabs button")) {
    button.addEventListener("click", () => {
      for (const each of document.querySelectorAll(".tabs button, .tab"))
        each.classList.toggle("active", each.dataset.tab === button.dataset.tab);
    });
  }
  grammarEditor.area.addEventListener("input", changed);
  textEditor.area.addEventListener("input", changed);
  // A choice from a menu may come as "change" alone (some browsers, and a
  // driven browser, fire no "input" for it); a second call only restarts the pause.
  for (const element of Object.values(options)) {
    element.addEventListener("input", changed);
    element.addEventListener("change", changed);
  }
  for (const kind of ["click", "keyup", "select"]) textEditor.area.addEventListener(kind, caretMoved);
  window.addEventListener("hashchange", () => {
    const state = decodeState(location.hash.slice(1));
    if (state && JSON.stringify(state) !== JSON.stringify(currentState())) {
      applyState(state);
      changed();
    }
  });

  startWorker();
  const first = examples.values().next().value;
  applyState(storedState() || { grammar: first.grammar, text: first.text, options: first.options });
  changed();
})();
