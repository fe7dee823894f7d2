// Opens a site made by `zudezuv-host site` in headless Chromium and checks
// what a reader meets: every link of every page leads to a page, or to an
// anchor of a page, that exists; a thread page shows its title and texts as
// the --utf-8 listing decodes them; nothing is loaded from outside the site;
// axe-core finds no violation on the front page, a board, a thread, a
// library and a room; the search (when the site has its index) finds a note
// by a Japanese word and by an author ID. Screenshots of a thread page at
// 1280 and 390 pixels wide are written for a person to look at.
//
//   node site_test.mjs --site SITE --listing LISTING.txt --shots DIR
//                      [--thread notes/SAMPLE/t/0.html] [--word 山田] [--author KIV00031]
//                      [--screenshot-only FILE.png]
//
// LISTING.txt is `zudezuv --utf-8 /BA` of the board the thread belongs to.
// Chromium is the one on PATH (Debian's `chromium`).
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

function options(argv) {
  const o = { thread: "notes/SAMPLE/t/0.html", word: "山田", author: "KIV00031" };
  for (let i = 2; i < argv.length; i += 2) o[argv[i].replace(/^--/, "").replace(/-(.)/g, (_, c) => c.toUpperCase())] = argv[i + 1];
  if (!o.site) throw new Error("--site SITE is needed");
  o.site = path.resolve(o.site);
  return o;
}

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (Debian package chromium)");
}

// A new empty profile, with nothing that reaches out on its own.
async function launch(extra = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zudezuv-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
    ...extra,
  });
  return { context, profile };
}

async function close({ context, profile }) {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// Every request a page makes must stay inside `inside` (a URL prefix).
function watchRequests(context, inside) {
  context.on("request", (request) => {
    const url = request.url();
    check(url.startsWith(inside) || url.startsWith("data:"), `a page loaded ${url} from outside the site`);
  });
}

// Follows every link from the front page; checks each target.
async function crawl(context, o) {
  const page = await context.newPage();
  const cspErrors = [];
  page.on("console", (m) => {
    if (m.type() === "error") cspErrors.push(`${page.url()}: ${m.text()}`);
  });
  const root = pathToFileURL(o.site + "/").href;
  const seen = new Set();
  const anchors = []; // [page url, id, from]
  const ids = new Map(); // page url -> Set of ids
  const queue = [root + "index.html"];
  seen.add(queue[0]);
  while (queue.length > 0) {
    const url = queue.shift();
    const file = fileURLToPath(url);
    if (!check(fs.existsSync(file), `link to missing ${path.relative(o.site, file)}`)) continue;
    if (!url.endsWith(".html")) continue;
    await page.goto(url);
    const found = await page.evaluate(() => ({
      ids: [...document.querySelectorAll("[id]")].map((e) => e.id),
      links: [...document.querySelectorAll("a[href]")].map((a) => a.href),
      lang: document.documentElement.lang,
      relative: [...document.querySelectorAll("a[href], link[href], script[src]")].every(
        (e) => !/^[a-z]+:|^\//i.test(e.getAttribute("href") ?? e.getAttribute("src"))
      ),
    }));
    check(found.lang === "ja", `${url} is not lang="ja"`);
    check(found.relative, `${url} has a link that is not relative`);
    ids.set(url, new Set(found.ids));
    for (const link of found.links) {
      const target = new URL(link);
      check(target.protocol === "file:" && target.href.startsWith(root), `${url} links outside: ${link}`);
      if (target.hash) anchors.push([target.href.replace(/#.*/, ""), decodeURIComponent(target.hash.slice(1)), url]);
      target.hash = "";
      if (!seen.has(target.href) && target.href.startsWith(root)) {
        seen.add(target.href);
        queue.push(target.href);
      }
    }
  }
  for (const [target, id, from] of anchors)
    check(ids.get(target)?.has(id), `${from} links to #${id} of ${target}, which has no such anchor`);
  for (const e of cspErrors) check(!/Content Security Policy|Refused/.test(e), `console: ${e}`);
  await page.close();
  console.log(`followed the links of ${ids.size} pages, ${anchors.length} to anchors`);
  return [...ids.keys()];
}

// The thread's title and each note's text, as the listing shows them.
async function compareThread(context, o) {
  if (!o.listing) return;
  const listing = fs.readFileSync(o.listing, "utf8").split("\n");
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(o.site, o.thread)).href);
  const shown = await page.evaluate(() => ({
    title: document.querySelector("h1").textContent,
    texts: [...document.querySelectorAll("article.note:not(.deleted) .text")].map((e) => e.innerText),
  }));
  check(listing.includes(`Title: ${shown.title}`), `the thread's title ${shown.title} is no title of the listing`);
  check(shown.texts.length > 0, "the thread page shows no text");
  const whole = listing.join("\n");
  for (const text of shown.texts)
    check(whole.includes(`\n\n${text}\n\n`), `a text of the thread page is not in the listing: ${text.slice(0, 60)}`);
  check(/[\u3040-\u30ff\u4e00-\u9fff]/.test(shown.texts.join("") + shown.title), "the thread page shows no Japanese");
  await page.close();
}

async function accessibility(context, o, pages) {
  const axe = fs.readFileSync(path.join(here, "node_modules/axe-core/axe.min.js"), "utf8");
  const pick = (re) => pages.find((p) => re.test(p));
  const wanted = [
    pick(/\/index\.html$/),
    pick(/\/notes\/[^/]+\/threads-1\.html$/),
    pathToFileURL(path.join(o.site, o.thread)).href,
    pick(/\/library\/[^/]+\/entries-1\.html$/),
    pick(/\/talk\/[^/]+\/index\.html$/),
    pick(/\/talk\/[^/]+\/day-1\.html$/),
  ];
  const page = await context.newPage();
  for (const url of wanted) {
    if (!check(url, "a page of each kind for the accessibility check")) continue;
    await page.goto(url);
    await page.evaluate(axe); // through the DevTools protocol, which the page's policy does not govern
    const result = await page.evaluate(() => window.axe.run(document));
    for (const v of result.violations)
      check(false, `axe: ${url}: ${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  }
  await page.close();
  console.log(`axe-core on ${wanted.length} pages`);
}

async function screenshots(context, o) {
  if (!o.shots) return;
  fs.mkdirSync(o.shots, { recursive: true });
  const page = await context.newPage();
  for (const width of [1280, 390]) {
    await page.setViewportSize({ width, height: 900 });
    await page.goto(pathToFileURL(path.join(o.site, o.thread)).href);
    await page.screenshot({ path: path.join(o.shots, `thread-${width}.png`), fullPage: true });
  }
  await page.close();
}

// The search needs the index's files fetched, which browsers allow only
// from a server: the site is served from 127.0.0.1 for it.
function serve(site) {
  const types = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript",
                  ".wasm": "application/wasm", ".json": "application/json" };
  const server = http.createServer((req, res) => {
    const file = path.join(site, decodeURIComponent(new URL(req.url, "http://x").pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function search(o) {
  if (!fs.existsSync(path.join(o.site, "pagefind"))) {
    console.log("no search index in the site: search not tried");
    return;
  }
  const server = await serve(o.site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  watchRequests(browser.context, base);
  const page = await browser.context.newPage();
  for (const [query, what] of [[o.word, "a Japanese word"], [o.author, "an author ID"]]) {
    await page.goto(base + "search.html");
    await page.fill(".pagefind-ui__search-input", query);
    const found = await page
      .waitForSelector(".pagefind-ui__result-link", { timeout: 15000 })
      .then(() => page.$$eval(".pagefind-ui__result-link", (links) => links.map((a) => a.href)))
      .catch(() => []);
    check(found.some((href) => href.includes("/notes/")), `the search for ${what} (${query}) finds no note: ${found}`);
    console.log(`search ${query}: ${found.length} results`);
  }
  await close(browser);
  server.close();
}

const o = options(process.argv);
const browser = await launch();
watchRequests(browser.context, pathToFileURL(o.site + "/").href);
if (o.screenshotOnly) {
  o.shots = path.dirname(o.screenshotOnly);
  await screenshots(browser.context, o);
  fs.renameSync(path.join(o.shots, "thread-1280.png"), o.screenshotOnly);
  fs.rmSync(path.join(o.shots, "thread-390.png"));
} else {
  const pages = await crawl(browser.context, o);
  await compareThread(browser.context, o);
  await accessibility(browser.context, o, pages);
  await screenshots(browser.context, o);
  await search(o);
}
await close(browser);
for (const f of failures) console.error(`FAIL: ${f}`);
console.log(failures.length === 0 ? "all checks passed" : `${failures.length} checks failed`);
process.exit(failures.length === 0 ? 0 : 1);
