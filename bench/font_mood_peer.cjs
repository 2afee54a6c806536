// The peer of bench/font_mood_bench.cpp: onnxruntime-node runs the same model on the same vector
// with the same session options. It times the binding's own synchronous call (what the binding adds
// over the runtime) and the public awaited `run` (what a node caller pays), and prints JSON.
// Usage: node font_mood_peer.cjs MODULES_DIR MODEL VECTOR_JSON ITERATIONS
'use strict';
const path = require('node:path');
const fs = require('node:fs');

const [modules, model, vectorFile, iterationsText] = process.argv.slice(2);
const ort = require(path.join(modules, 'onnxruntime-node'));
const { binding, initOrt } = require(path.join(modules, 'onnxruntime-node', 'dist', 'binding.js'));
const iterations = Number(iterationsText);
const vector = Float32Array.from(JSON.parse(fs.readFileSync(vectorFile, 'utf8')));
const options = { graphOptimizationLevel: 'basic', intraOpNumThreads: 1, executionProviders: ['cpu'] };

function perCallNs(start) {
  return Number(process.hrtime.bigint() - start) / iterations;
}

async function main() {
  const session = await ort.InferenceSession.create(model, options);
  const input = session.inputNames[0];
  const feeds = { [input]: new ort.Tensor('float32', vector, [1, vector.length]) };
  const fetches = Object.fromEntries(session.outputNames.map((name) => [name, null]));

  initOrt();
  const native = new binding.InferenceSession();
  await native.loadModel(model, options);

  let scores = null;
  for (let i = 0; i < 100; ++i) {
    native.run(feeds, fetches, {});
    scores = (await session.run(feeds))[session.outputNames[0]].data;
  }
  let start = process.hrtime.bigint();
  for (let i = 0; i < iterations; ++i) native.run(feeds, fetches, {});
  const bindingNs = perCallNs(start);
  start = process.hrtime.bigint();
  for (let i = 0; i < iterations; ++i) await session.run(feeds);
  const awaitedNs = perCallNs(start);
  process.stdout.write(JSON.stringify({ binding_ns: bindingNs, awaited_ns: awaitedNs, scores: Array.from(scores) }));
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e));
  process.exit(1);
});
