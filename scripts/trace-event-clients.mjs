// Opens Trace Event files (Tessary --export-trace-event) in two viewers people
// use, both in Debian's Chromium run headless, and prints one JSON line per
// file and viewer:
// - speedscope: whether the import finished, how many threads it lists,
//   and how many "Tried to end ..." stack errors it logged;
// - Chromium's own performance panel (its DevTools front end): the flows
//   its trace engine bound, the slices it draws flow arrows to, and the
//   exceptions the panel threw while every slice was selected in turn.
// A manual check, not run by CI: it needs `apt-get install chromium` and,
// in a scratch directory, `npm install speedscope puppeteer-core`.
//
//   NODE_PATH=SCRATCH/node_modules node scripts/trace-event-clients.mjs SCRATCH FILE...
// SELECT_LIMIT (default 400) bounds the slices selected one by one.
import {createRequire} from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const [scratch, ...files] = process.argv.slice(2);
const require = createRequire(path.resolve(scratch) + '/');
const puppeteer = require('puppeteer-core');
const speedscope = path.join(path.resolve(scratch), 'node_modules/speedscope/dist/release');
const selectLimit = Number(process.env.SELECT_LIMIT ?? 400);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// speedscope's files and the traces, on a free loopback port.
const server = http.createServer((request, response) => {
  const url = decodeURIComponent(request.url.split(/[?#]/)[0]);
  const file = url.startsWith('/trace/') ? files[Number(url.slice(7))] : path.join(speedscope, url);
  fs.readFile(file, (error, data) => {
    response.writeHead(error ? 404 : 200, url.endsWith('.js') ? {'Content-Type': 'text/javascript'} : {});
    response.end(error ? undefined : data);
  });
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                         args: ['--no-sandbox', '--disable-gpu'], protocolTimeout: 3600000});

async function inSpeedscope(index) {
  const page = await browser.newPage();
  const messages = [];
  page.on('console', message => messages.push(message.text()));
  page.on('pageerror', error => messages.push('exception: ' + error.message));
  const started = Date.now();
  await page.goto(`${base}/index.html#profileURL=${encodeURIComponent(`${base}/trace/${index}`)}`);
  let text = '';
  while (!/\d+\s*\/\s*\d+|Time Order|Something went wrong/.test(text) && Date.now() - started < 3600000) {
    await sleep(500);
    text = await page.evaluate(() => document.body.innerText);
  }
  const threads = text.match(/\d+\s*\/\s*(\d+)/);
  await page.close();
  return {loaded: !/Something went wrong/.test(text), seconds: (Date.now() - started) / 1000,
          threads: threads ? Number(threads[1]) : 1, stackErrors: messages.filter(m => /Tried to end/.test(m)).length,
          exceptions: messages.filter(m => m.startsWith('exception')).slice(0, 3)};
}

async function inPerformancePanel(file) {
  const page = await browser.newPage();
  const exceptions = [];
  page.on('pageerror', error => exceptions.push(error.message));
  await page.goto('devtools://devtools/bundled/devtools_app.html');
  await sleep(3000);
  const result = await page.evaluate(async (text, selectLimit) => {
    const Timeline = await import('./panels/timeline/timeline.js');
    const UI = await import('./ui/legacy/legacy.js');
    await UI.ViewManager.ViewManager.instance().showView('timeline');
    const panel = Timeline.TimelinePanel.TimelinePanel.instance();
    await panel.loadFromFile(new File([text], 'trace.json', {type: 'application/json'}));
    await new Promise(resolve => setTimeout(resolve, 5000));
    const parsed = panel.getParsedTraceForLayoutTests();
    const flows = (parsed.data ?? parsed).Flows.flows.length;
    const provider = panel.getFlameChart().getMainDataProvider();
    const slices = provider.timelineData().entryStartTimes.length;
    let slicesWithArrows = 0;
    for (let i = 0; i < slices; ++i) {
      if (provider.buildFlowForInitiator(i) && provider.timelineData().initiatorsData.length > 0)
        ++slicesWithArrows;
      const event = provider.eventByIndex(i);
      if (event && i < selectLimit)
        panel.select(Timeline.TimelineSelection.selectionFromEvent(event));
    }
    await new Promise(resolve => setTimeout(resolve, 2000));
    return {flowsBound: flows, slices, slicesWithArrows};
  }, fs.readFileSync(file, 'utf8'), selectLimit);
  await page.close();
  return {...result, exceptions: exceptions.slice(0, 3), exceptionCount: exceptions.length};
}

for (let i = 0; i < files.length; ++i) {
  console.log(JSON.stringify({file: files[i], speedscope: await inSpeedscope(i)}));
  console.log(JSON.stringify({file: files[i], performancePanel: await inPerformancePanel(files[i])}));
}
await browser.close();
server.close();
