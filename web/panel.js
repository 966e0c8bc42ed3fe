// The panel beside the map: for the selected column, each figure of its trace with its name
// and rule (web/explain.js), the march as a table with a row per step, and a strip of the
// texture column the wall showed.

import {explain, marchRows} from "./explain.js";

// The strip's height in CSS px, whatever the texture's height.
const STRIP_HEIGHT = 128;

// Fills the panel in root (an element of doc) from a trace and its texture column (texels,
// 0xRRGGBB from row 0, or null for the void block). Returns show(trace, texels), say(text)
// for a line in place of the figures, and highlight(step) to mark the march's row of step
// (0 first; -1 for none).
export function createPanel(doc, root) {
    const line = doc.createElement("p");
    const body = doc.createElement("div");
    root.append(line, body);
    let rows = [];

    function cell(tr, tag, text, className) {
        const element = doc.createElement(tag);
        element.textContent = text;
        if (className) element.className = className;
        tr.append(element);
        return element;
    }

    function section(title, entries) {
        const table = doc.createElement("table");
        cell(table, "caption", title);
        for (const entry of entries) {
            const tr = doc.createElement("tr");
            cell(tr, "th", entry.name);
            cell(tr, "td", entry.value, "value");
            cell(tr, "td", entry.rule, "rule");
            table.append(tr);
        }
        return table;
    }

    const holds = (r) => (r.hit ? r.holds + ": the wall is met" : r.holds);

    function march(trace) {
        const table = doc.createElement("table");
        table.className = "march";
        cell(table, "caption", "The march: each step the smaller side distance grows by its " +
            "deltaDist and the ray crosses a grid line of that axis into the next cell, until " +
            "a cell stops rays");
        const head = doc.createElement("tr");
        for (const name of ["step", "smaller", "crossed", "after the step", "cell", "holds"]) {
            cell(head, "th", name);
        }
        table.append(head);
        rows = marchRows(trace).map((r) => {
            const tr = doc.createElement("tr");
            if (r.hit) tr.className = "hit";
            cell(tr, "td", String(r.step));
            cell(tr, "td", r.compared);
            cell(tr, "td", r.crossed, r.crossed === "x" ? "x-line" : "y-line");
            cell(tr, "td", r.sideDist, "value");
            cell(tr, "td", r.cell);
            cell(tr, "td", holds(r));
            table.append(tr);
            return tr;
        });
        return table;
    }

    function strip(trace, texels) {
        const figure = doc.createElement("figure");
        const canvas = doc.createElement("canvas");
        canvas.className = "strip";
        canvas.width = 1;
        canvas.height = texels.length;
        canvas.style.height = STRIP_HEIGHT + "px";
        const context = canvas.getContext("2d");
        texels.forEach((rgb, y) => {
            context.fillStyle = "#" + rgb.toString(16).padStart(6, "0");
            context.fillRect(0, y, 1, 1);
        });
        const caption = doc.createElement("figcaption");
        caption.textContent = "texture column " + trace.texX + " of w" +
            String.fromCharCode(trace.hit) + ".bmp" + (trace.darkened ? " (darkened)" : "") +
            ", rows 0 … " + (texels.length - 1) + " from the top";
        figure.append(canvas, caption);
        return figure;
    }

    // What the last show built, to change only the cells whose text differs when the next
    // trace has the same rows (as it has frame after frame while the camera stands or turns).
    let shape = "";
    let cells = [];
    let texelsShown = "";

    function show(trace, texels) {
        line.textContent = "Column " + trace.column + " of the frame on screen, as the " +
            "renderer cast and drew it:";
        const sections = explain(trace);
        const texts = [];
        for (const s of sections) for (const r of s.rows) texts.push(r.value, r.rule);
        for (const r of marchRows(trace)) {
            texts.push(r.compared, r.crossed, r.sideDist, r.cell, holds(r));
        }
        const nextShape = sections.map((s) => s.rows.map((r) => r.name).join()).join(";") +
            ";" + trace.steps.length + ";" + (texels !== null);
        const nextTexels = texels === null ? "" : trace.texX + ":" + trace.darkened + ":" +
            trace.hit + ":" + texels.length;
        if (nextShape === shape && nextTexels === texelsShown) {
            texts.forEach((text, i) => {
                if (cells[i].textContent !== text) cells[i].textContent = text;
            });
            return;
        }
        const parts = [section(sections[0].title, sections[0].rows),
            section(sections[1].title, sections[1].rows), march(trace),
            section(sections[2].title, sections[2].rows),
            section(sections[3].title, sections[3].rows)];
        if (texels !== null) parts.push(strip(trace, texels));
        body.replaceChildren(...parts);
        // The cells in the order of texts: each section's values and rules, then the
        // march's comparison, axis, side distance, cell and what it holds.
        cells = [];
        for (const table of body.querySelectorAll("table:not(.march)")) {
            for (const tr of table.rows) cells.push(tr.cells[1], tr.cells[2]);
        }
        const marchCells = [];
        for (const tr of body.querySelector("table.march").rows) {
            if (tr.cells[0].tagName === "TD") marchCells.push(...Array.from(tr.cells).slice(1, 6));
        }
        cells.push(...marchCells);
        shape = nextShape;
        texelsShown = nextTexels;
    }

    function say(text) {
        line.textContent = text;
        body.replaceChildren();
        rows = [];
        shape = "";
    }

    function highlight(step) {
        rows.forEach((tr, i) => tr.classList.toggle("now", i === step));
    }

    return {show, say, highlight};
}
