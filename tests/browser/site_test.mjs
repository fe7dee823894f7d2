// Opens sites made by `zudezuv-host site` in headless Chromium and checks
// what a reader meets:
// - every link of every page leads to a page, or to an anchor of a page,
//   that exists; nothing is loaded from outside the site;
// - a 600-note thread is in pages that link each other, the first and the
//   last; each note's number is its anchor, and a link to it lands on it;
// - a month's page links notes of that month, each landing on its note;
// - a person's page lists their notes of two boards and their lines of a
//   room, each link landing;
// - the search (served over HTTP) finds a word written in half-width kana
//   when it is typed in full width, and its result lands on the note;
//   opened from a file, the search page says at once that it needs a web
//   server, with the command that serves the site;
// - a site made without --search has no search page and no link to one;
// - each kind of page at 1280 and 390 pixels wide: nothing wider than the
//   screen, no column heading broken, axe-core finds no violation; a
//   screenshot of each is written for a person to look at; printed, a
//   thread page shows no navigation;
// - a thread page shows its title and texts as the --utf-8 listing does.
//
//   node site_test.mjs --site SITE --plain SITE_WITHOUT_SEARCH --listing LISTING.txt
//                      --shots DIR
//   node site_test.mjs --site SITE --thread notes/SAMPLE/t/0/1.html --screenshot-only FILE.png
//
// SITE is made with --search from make_browser_host's host; LISTING.txt is
// `zudezuv --utf-8 /BA LONG` of it. Chromium is the one on PATH (Debian's
// `chromium`).
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const longThread = "notes/LONG/t/0/0.html";

function options(argv) {
  const o = { thread: longThread };
  for (let i = 2; i < argv.length; i += 2)
    o[argv[i].replace(/^--/, "").replace(/-(.)/g, (_, c) => c.toUpperCase())] = argv[i + 1];
  if (!o.site) throw new Error("--site SITE is needed");
  o.site = path.resolve(o.site);
  if (o.plain) o.plain = path.resolve(o.plain);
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
async function launch() {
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
  });
  return { context, profile };
}

async function close({ context, profile }) {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// Every request a page makes must stay inside `inside` (URL prefixes).
function watchRequests(context, ...inside) {
  context.on("request", (request) => {
    const url = request.url();
    check(inside.some((p) => url.startsWith(p)) || url.startsWith("data:"),
          `a page loaded ${url} from outside the site`);
  });
}

const fileUrl = (site, page) => pathToFileURL(path.join(site, page)).href;

// Follows every link from the front page; checks each target. Returns the
// pages' URLs, and each page's links.
async function crawl(context, site) {
  const page = await context.newPage();
  const consoleErrors = [];
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(`${page.url()}: ${m.text()}`);
  });
  const root = pathToFileURL(site + "/").href;
  const seen = new Set();
  const anchors = []; // [page url, id, from]
  const ids = new Map(); // page url -> Set of ids
  const links = new Map(); // page url -> hrefs
  const queue = [root + "index.html"];
  seen.add(queue[0]);
  while (queue.length > 0) {
    const url = queue.shift();
    const file = fileURLToPath(url);
    if (!check(fs.existsSync(file), `link to missing ${path.relative(site, file)}`)) continue;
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
    links.set(url, found.links);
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
  for (const e of consoleErrors) check(!/Content Security Policy|Refused/.test(e), `console: ${e}`);
  await page.close();
  console.log(`${site}: followed the links of ${ids.size} pages, ${anchors.length} to anchors`);
  return { pages: [...ids.keys()], links };
}

// Goes to `url` and tells whether the element its anchor names is there
// and in view, and what it says.
async function landOn(page, url) {
  await page.goto(url);
  return page.evaluate(() => {
    const id = decodeURIComponent(location.hash.slice(1));
    const target = document.getElementById(id);
    if (!target) return null;
    const box = target.getBoundingClientRect();
    const block = target.closest("article, .line, section") ?? target;
    return { top: box.top, inView: box.top > -2 && box.bottom <= innerHeight + 2, heading: target.textContent, text: block.textContent };
  });
}

async function threadPages(context, o) {
  const page = await context.newPage();
  await page.goto(fileUrl(o.site, longThread));
  const nav = await page.$$eval("nav.pages a", (as) => as.map((a) => [a.textContent, a.getAttribute("href")]));
  for (let p = 2; p <= 6; ++p)
    check(nav.some(([t, h]) => t === String(p) && h === `0-${p}.html`), `the thread's first page links page ${p}: ${nav}`);
  check(nav.some(([t, h]) => t === "最後" && h === "0-6.html"), "the thread's first page links its last");
  const numbers = await page.$$eval("article.note h2", (hs) => hs.map((h) => [h.id, h.querySelector("a.num")?.getAttribute("href"), h.querySelector("a.num")?.textContent]));
  check(numbers.length === 100, `the first page holds 100 notes: ${numbers.length}`);
  check(numbers.every(([id, href, text], i) => id === `n${i + 1}` && href === `#n${i + 1}` && text === `${i + 1} / 600`),
        "each note's number is its anchor and links to itself");
  await page.goto(fileUrl(o.site, "notes/LONG/t/0/0-6.html"));
  const last = await page.$$eval("nav.pages a", (as) => as.map((a) => [a.textContent, a.getAttribute("href")]));
  check(last.some(([t, h]) => t === "最初" && h === "0.html"), "the last page links the first");
  const landed = await landOn(page, fileUrl(o.site, "notes/LONG/t/0/0-3.html") + "#n299");
  check(landed && landed.heading.startsWith("299 / 600") && landed.inView,
        `#n299 of the third page lands on note 299: ${JSON.stringify(landed)}`);
  // Printed, the page is its notes alone.
  await page.emulateMedia({ media: "print" });
  const shown = await page.evaluate(() => [...document.querySelectorAll("header, nav, footer")].filter((e) => getComputedStyle(e).display !== "none").length);
  check(shown === 0, `printed, a thread page shows ${shown} headers, footers or navigations`);
  await page.emulateMedia({ media: "screen" });
  await page.close();
}

async function monthPages(context, o) {
  const page = await context.newPage();
  await page.goto(fileUrl(o.site, "notes/LONG/months.html"));
  const months = await page.$$eval("ul.months a", (as) => as.map((a) => [a.textContent, a.href]));
  check(months.length === 12, `the long board's months: ${months.map((m) => m[0])}`);
  const july = months.find(([t]) => t === "1995年7月");
  if (!check(july, "a page for 1995-07")) return;
  await page.goto(july[1]);
  const nav = await page.$$eval("nav.months a", (as) => as.map((a) => a.textContent));
  check(nav.some((t) => t.includes("1995-06")) && nav.some((t) => t.includes("1995-08")), `July links June and August: ${nav}`);
  const notes = await page.$$eval("ol.mentions a[href*='#n']", (as) => as.map((a) => a.href));
  check(notes.length > 40, `July lists its notes: ${notes.length}`);
  for (const url of notes) {
    const landed = await landOn(page, url);
    check(landed && landed.inView && /1995-07-/.test(landed.heading), `a July link lands on a note of July: ${url} ${JSON.stringify(landed?.heading)}`);
  }
  await page.close();
}

async function personPage(context, o) {
  const page = await context.newPage();
  await page.goto(fileUrl(o.site, "people/index.html"));
  const person = await page.$$eval("a", (as) => as.filter((a) => a.textContent === "KIV00031").map((a) => a.href));
  if (!check(person.length === 1, "the index of people links KIV00031 once")) return;
  const listed = [];
  for (let url = person[0]; url; ) {
    await page.goto(url);
    listed.push(...(await page.$$eval("ol.mentions a", (as) => as.map((a) => a.href))));
    url = await page.$$eval("nav.pages a", (as) => as.find((a) => a.textContent === "次のページ")?.href);
  }
  for (const where of ["/notes/LONG/t/", "/notes/SAMPLE/t/", "/talk/2/d/"]) {
    const link = listed.find((l) => l.includes(where));
    if (!check(link, `KIV00031's pages list something of ${where}`)) continue;
    const landed = await landOn(page, link);
    check(landed !== null, `KIV00031's link ${link} lands`);
  }
  // The thread index links each thread's writer to their page.
  await page.goto(fileUrl(o.site, "notes/LONG/threads/0/1.html"));
  const writers = await page.$$eval("td[data-label='投稿者'] a", (as) => as.map((a) => a.href));
  check(writers.length === 3 && writers.every((w) => w.includes("/people/")), `the thread index links writers: ${writers}`);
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

async function searchFor(page, base, query) {
  await page.goto(base + "search.html");
  await page.fill("#query", query);
  await page.press("#query", "Enter");
  return page
    .waitForSelector("#results a", { timeout: 15000 })
    .then(() => page.$$eval("#results li a", (as) => as.map((a) => [a.href, a.textContent])))
    .catch(() => []);
}

async function search(o, base, context) {
  const page = await context.newPage();
  // Typed in full width, written in half-width kana.
  const found = await searchFor(page, base, "ハンカク");
  const note = found.find(([href]) => href.includes("/notes/LONG/") && href.includes("#n"));
  if (check(note, `the search for ハンカク finds the note in half-width kana: ${JSON.stringify(found)}`)) {
    check(note[1].includes("長い掲示板") && note[1].includes("299 / 600") && note[1].includes("1995-"),
          `the result names its board, its note and its date: ${note[1]}`);
    const landed = await landOn(page, note[0]);
    check(landed && landed.heading.startsWith("299 / 600") && landed.text.includes("ﾊﾝｶｸ"),
          `the result lands on note 299: ${JSON.stringify(landed)}`);
  }
  // And the other way round, on a line of talk.
  const line = (await searchFor(page, base, "ﾊﾝｶｸ")).find(([href]) => href.includes("/talk/2/") && href.includes("#l"));
  if (check(line, "the search for ﾊﾝｶｸ finds the line of talk")) {
    check(/1995-03-1\d/.test(line[1]), `the line's result gives its date: ${line[1]}`);
    const landed = await landOn(page, line[0]);
    check(landed && landed.text.includes("ﾊﾝｶｸ"), `the line's result lands on it: ${JSON.stringify(landed)}`);
  }
  // Full-width Latin letters find half-width ones.
  const latin = await searchFor(page, base, "ｈｅｌｌｏ");
  check(latin.some(([href]) => href.includes("/talk/2/")), `ｈｅｌｌｏ finds hello: ${JSON.stringify(latin)}`);
  // Only the pages of the host's texts are indexed, not the indexes.
  const indexes = await searchFor(page, base, "KIV00031");
  check(indexes.length > 0 && indexes.every(([href]) => /\/(t|u|e|d)\//.test(href)),
        `results come from text pages only: ${indexes.map(([h]) => h)}`);
  await page.close();
}

// Opened from a file, the search page says at once that it needs a server.
async function searchFromFile(context, o) {
  const page = await context.newPage();
  const started = Date.now();
  await page.goto(fileUrl(o.site, "search.html"), { waitUntil: "commit" });
  const notice = await page.waitForSelector("#notice", { state: "visible", timeout: 1000 }).catch(() => null);
  const text = notice ? await notice.textContent() : "";
  await page.waitForFunction(() => document.getElementById("serve").textContent.includes("'/"), null, { timeout: 1000 }).catch(() => {});
  const command = await page.$eval("#serve", (e) => e.textContent);
  check(notice && Date.now() - started < 1500 && text.includes("ウェブサーバー"), `from a file, the search page says it needs a server: ${text}`);
  check(command === `python3 -m http.server --directory '${o.site}' 8000`, `the command that serves the site: ${command}`);
  check(await page.$eval("#search-form", (f) => f.hidden), "from a file, no search form");
  await page.close();
}

// The kinds of page, each with an example: a path of the site (or of the
// served search, with a query typed in).
function kinds(crawled, site) {
  const pick = (re) => crawled.find((p) => re.test(p));
  return [
    ["front", pick(/\/index\.html$/)],
    ["board", fileUrl(site, "notes/LONG/index.html")],
    ["threads", fileUrl(site, "notes/LONG/threads/0/1.html")],
    ["thread", fileUrl(site, "notes/LONG/t/0/0-3.html")],
    ["months", fileUrl(site, "notes/LONG/months.html")],
    ["month", fileUrl(site, "notes/LONG/m/1995/1995-07.html")],
    ["people", fileUrl(site, "people/index.html")],
    ["person", pick(/\/people\/\d+\/KIV00031\.html$/)],
    ["library", pick(/\/library\/[^/]+\/index\.html$/)],
    ["entries", pick(/\/library\/[^/]+\/e\/0\/1\.html$/)],
    ["room", fileUrl(site, "talk/2/index.html")],
    ["day", pick(/\/talk\/2\/d\/.*\.html$/)],
    ["room-month", pick(/\/talk\/2\/m\/.*\.html$/)],
    ["search-file", fileUrl(site, "search.html")],
  ];
}

async function eachKind(context, o, crawled, base, serverContext) {
  const axe = fs.readFileSync(path.join(here, "node_modules/axe-core/axe.min.js"), "utf8");
  const all = kinds(crawled, o.site);
  fs.mkdirSync(o.shots, { recursive: true });
  const look = async (page, name, url, query) => {
    for (const width of [1280, 390]) {
      await page.setViewportSize({ width, height: 900 });
      if (query) await searchFor(page, base, query);
      else await page.goto(url);
      // The top of a long page is enough to look at.
      const height = Math.min(await page.evaluate(() => document.documentElement.scrollHeight), 2400);
      await page.screenshot({ path: path.join(o.shots, `${name}-${width}.png`), fullPage: true,
                              clip: { x: 0, y: 0, width, height } });
      const layout = await page.evaluate(() => {
        const wide = [...document.querySelectorAll("body *")].filter((e) => {
          const r = e.getBoundingClientRect();
          return r.width > 0 && r.right > document.documentElement.clientWidth + 1;
        }).map((e) => e.tagName + "." + e.className);
        // A column heading in one line: its text's boxes on one row.
        const broken = [...document.querySelectorAll("th, h1, h2")].filter((e) => {
          if (e.getBoundingClientRect().width < 2) return false;
          const range = document.createRange();
          range.selectNodeContents(e);
          const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
          return e.tagName === "TH" && tops.size > 1;
        }).map((e) => e.textContent);
        return { scroll: document.documentElement.scrollWidth, wide, broken };
      });
      check(layout.scroll <= width && layout.wide.length === 0, `${name} at ${width}: wider than the screen (${layout.scroll}): ${layout.wide.slice(0, 5)}`);
      check(layout.broken.length === 0, `${name} at ${width}: headings broken: ${layout.broken}`);
    }
    await page.evaluate(axe); // through the DevTools protocol, which the page's policy does not govern
    const result = await page.evaluate(() => window.axe.run(document));
    for (const v of result.violations)
      check(false, `axe: ${name}: ${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  };
  const page = await context.newPage();
  for (const [name, url] of all) {
    if (!check(url, `a page of the kind ${name}`)) continue;
    await look(page, name, url);
  }
  await page.close();
  const served = await serverContext.newPage();
  await look(served, "search", null, "ハンカク");
  await served.close();
  console.log(`${all.length + 1} kinds of page at 1280 and 390 pixels, with axe-core; screenshots in ${o.shots}`);
}

// The thread's title and each note's text, as the listing shows them.
async function compareThread(context, o) {
  if (!o.listing) return;
  const listing = fs.readFileSync(o.listing, "utf8").split("\n");
  const page = await context.newPage();
  await page.goto(fileUrl(o.site, o.thread));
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

// Without --search: no search page, and no page links to one.
async function noSearch(context, o) {
  if (!o.plain) return;
  check(!fs.existsSync(path.join(o.plain, "search.html")), "a site without --search has a search page");
  const { links } = await crawl(context, o.plain);
  for (const [url, hrefs] of links)
    check(!hrefs.some((h) => h.includes("search")), `${url} links a search page without --search`);
}

const o = options(process.argv);
const browser = await launch();
watchRequests(browser.context, pathToFileURL(o.site + "/").href, ...(o.plain ? [pathToFileURL(o.plain + "/").href] : []));
if (o.screenshotOnly) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(fileUrl(o.site, o.thread));
  await page.screenshot({ path: o.screenshotOnly, fullPage: true });
  await page.close();
} else {
  const { pages } = await crawl(browser.context, o.site);
  await compareThread(browser.context, o);
  await threadPages(browser.context, o);
  await monthPages(browser.context, o);
  await personPage(browser.context, o);
  await searchFromFile(browser.context, o);
  await noSearch(browser.context, o);
  const server = await serve(o.site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const served = await launch();
  watchRequests(served.context, base);
  await search(o, base, served.context);
  await eachKind(browser.context, o, pages, base, served.context);
  await close(served);
  server.close();
}
await close(browser);
for (const f of failures) console.error(`FAIL: ${f}`);
console.log(failures.length === 0 ? "all checks passed" : `${failures.length} checks failed`);
process.exit(failures.length === 0 ? 0 : 1);
