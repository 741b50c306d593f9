// The worker that parses for the page, so that a grammar that runs long
// never stops the page from answering. Each message is one request; the
// answer carries its id, so the page can drop answers it no longer wants.
const qenReady = createQenModule().then(makeQenBindings);

self.onmessage = (event) => {
  const request = event.data;
  qenReady.then((qen) => {
    // The module is built without exception handling, so memory running out
    // aborts it: the page is told, and starts a fresh worker.
    try {
      answer(qen, request);
    } catch (error) {
      self.postMessage({ id: request.id, failure: String(error) });
    }
  });
};

function answer(qen, request) {
  const started = performance.now();
  const result = qen.parse(request.grammar, request.text, request.options);
  const milliseconds = performance.now() - started;
  self.postMessage({
    id: request.id,
    result,
    milliseconds,
    dump: qen.dump(request.grammar),
    program: qen.program(request.grammar),
    diagrams: qen.diagrams(request.grammar),
  });
}
