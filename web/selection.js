// The selected screen column: picked by a click or tap on the picture at any scale, moved by
// the page's own keys, cleared. Pure logic, for the explainer and its tests.

export const COLUMNS = 400;
export const CENTRE = 200;

// The page's keys, by KeyboardEvent.key, and what each does; the viewer reads none of them
// (only the arrows and Escape), and the page never hands them to it.
export const PAGE_KEYS = new Map([
    [",", "left"], ["<", "left"], [".", "right"], [">", "right"], ["c", "centre"],
    ["x", "clear"], ["p", "pause"], ["n", "step"], ["m", "play"],
]);

// What the page does for key, or null for a key that is not one of its own.
export function pageAction(key) {
    return PAGE_KEYS.get(key.length === 1 ? key.toLowerCase() : key) ?? null;
}

// The column under a point offset CSS px from the picture's left edge, the picture width
// CSS px wide, whatever its scale: 0 ... 399.
export function columnAt(offset, width) {
    const column = Math.floor((offset / width) * COLUMNS);
    return Math.min(COLUMNS - 1, Math.max(0, column));
}

// The selection after action ("left", "right", "centre", "clear") from selected (a column,
// or null for none): a move selects the centre column when none is selected.
export function moveSelection(selected, action) {
    if (action === "clear") return null;
    if (action === "centre" || selected === null) return CENTRE;
    if (action === "left") return Math.max(0, selected - 1);
    if (action === "right") return Math.min(COLUMNS - 1, selected + 1);
    return selected;
}
