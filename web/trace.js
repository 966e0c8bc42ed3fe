// A column's trace as the viewer hands it to the page: its record of 4-byte words read by
// the field names the viewer lists, into a plain object with the march's steps as an array.

// "name:word:f name:word:i ... steps:FIRST:WORDS" (PAGE_TRACEFIELDS) and
// "name:word:f ..." (PAGE_STEPFIELDS) into the record's layout.
export function parseLayout(traceFields, stepFields) {
    const fields = [];
    let steps = null;
    for (const item of traceFields.split(" ")) {
        const [name, a, b] = item.split(":");
        if (name === "steps") {
            steps = {first: Number(a), words: Number(b)};
        } else {
            fields.push({name, word: Number(a), real: b === "f"});
        }
    }
    if (steps === null) throw new Error("the trace's field list names no steps");
    const stepLayout = stepFields.split(" ").map((item) => {
        const [name, word, kind] = item.split(":");
        return {name, word: Number(word), real: kind === "f"};
    });
    return {fields, steps, stepFields: stepLayout};
}

function readFields(fields, ints, floats, at, into) {
    for (const f of fields) into[f.name] = f.real ? floats[at + f.word] : ints[at + f.word];
    return into;
}

// The trace at word index at of the viewer's memory, seen as ints (Int32Array) and floats
// (Float32Array) over the same bytes. Floats are the singles themselves (a JavaScript number
// holds a single exactly).
export function readTrace(layout, ints, floats, at) {
    const trace = readFields(layout.fields, ints, floats, at, {});
    trace.steps = [];
    for (let i = 0; i < trace.count; ++i) {
        const stepAt = at + layout.steps.first + i * layout.steps.words;
        trace.steps.push(readFields(layout.stepFields, ints, floats, stepAt, {}));
    }
    return trace;
}
