pragma Singleton
import QtQuick

// The program's icons, drawn on a 24-unit grid and handed to Image as SVG data so
// that any colour can be asked for. `S` marks a stroked shape, `F` a filled one
// (even-odd, so inner shapes cut holes); an icon without a filled form uses its
// outline in both states.
QtObject {
    id: icons

    readonly property string gear: "M19.4 12.7L21.4 13.9L20.0 17.3L17.7 16.7L16.7 17.7L17.3 20.0L13.9 21.4L12.7 19.4L11.3 19.4L10.1 21.4L6.7 20.0L7.3 17.7L6.3 16.7L4.0 17.3L2.6 13.9L4.6 12.7L4.6 11.3L2.6 10.1L4.0 6.7L6.3 7.3L7.3 6.3L6.7 4.0L10.1 2.6L11.3 4.6L12.7 4.6L13.9 2.6L17.3 4.0L16.7 6.3L17.7 7.3L20.0 6.7L21.4 10.1L19.4 11.3Z"

    readonly property var shapes: ({
        "document": {
            outline: '<path d="M6 2.5h8l5 5v14H6z" S/><path d="M14 2.5v5h5M9 13h6.5M9 17h6.5" S/>',
            filled: '<path d="M5 2h9.5L20 7.5V22H5z M9 12.2h7v1.6H9z M9 16.2h7v1.6H9z" F/>'
        },
        "construction": {
            outline: '<path d="M3.5 16.5a8.5 8.5 0 0 1 17 0 M9.5 8.4V5.5h5v2.9 M9.5 6v6 M14.5 6v6 M2 16.5h20v3H2z" S/>',
            filled: '<path d="M3 16a9 9 0 0 1 5.8-8.4V13h1.6V5h3.2v8h1.6V7.6A9 9 0 0 1 21 16z" F/><path d="M1.5 16.8h21v3.4h-21z" F/>'
        },
        "inventory": {
            outline: '<path d="M3 4h18v4H3z M4.5 8v12h15V8 M10 12h4" S/>',
            filled: '<path d="M2.5 3.5h19v4.5h-19z" F/><path d="M4 9h16v11.5H4z M10 11.2h4v1.6h-4z" F/>'
        },
        "people": {
            outline: '<circle cx="9" cy="8" r="3.2" S/><path d="M2.5 20v-.5A4.5 4.5 0 0 1 7 15h4a4.5 4.5 0 0 1 4.5 4.5v.5z M16 4.9a3.1 3.1 0 0 1 0 6.2 M18 15a4 4 0 0 1 3.5 4v1" S/>',
            filled: '<circle cx="9" cy="8" r="3.6" F/><path d="M2 20.5v-1A5 5 0 0 1 7 14.5h4a5 5 0 0 1 5 5v1z" F/><path d="M15.6 4.5a3.5 3.5 0 1 1 0 7 5.4 5.4 0 0 0 0-7z M17.5 14.5A4.6 4.6 0 0 1 22 19v1.5h-4.5v-1a6.4 6.4 0 0 0-2-5z" F/>'
        },
        "headset": {
            outline: '<path d="M4.5 15v-3a7.5 7.5 0 0 1 15 0v3 M19 19v.5a2.5 2.5 0 0 1-2.5 2.5H13" S/><rect x="3" y="13" width="4" height="6" rx="1.5" S/><rect x="17" y="13" width="4" height="6" rx="1.5" S/>',
            filled: '<path d="M4.5 15v-3a7.5 7.5 0 0 1 15 0v3 M19 19v.5a2.5 2.5 0 0 1-2.5 2.5H13" S/><rect x="2.2" y="12.2" width="5.6" height="7.6" rx="2" F/><rect x="16.2" y="12.2" width="5.6" height="7.6" rx="2" F/>'
        },
        "gear": {
            outline: '<path d="' + gear + '" S/><circle cx="12" cy="12" r="3" S/>',
            filled: '<path d="' + gear + ' M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z" F/>'
        },
        "arrow_back": { outline: '<path d="M19.5 12H5 M11 5.5 4.5 12l6.5 6.5" S/>' },
        "close": { outline: '<path d="M6 6l12 12 M18 6 6 18" S/>' },
        "calendar": { outline: '<rect x="3.5" y="5" width="17" height="15.5" rx="2" S/><path d="M3.5 10h17 M8 3v4 M16 3v4" S/>' },
        "chevron_left": { outline: '<path d="M14.5 6l-6 6 6 6" S/>' },
        "chevron_right": { outline: '<path d="M9.5 6l6 6-6 6" S/>' },
        "first_page": { outline: '<path d="M12.5 6l-6 6 6 6 M18.5 6l-6 6 6 6" S/>' },
        "last_page": { outline: '<path d="M11.5 6l6 6-6 6 M5.5 6l6 6-6 6" S/>' },
        "print": { outline: '<path d="M7 8V3.5h10V8" S/><rect x="3.5" y="8" width="17" height="9" rx="2" S/><path d="M7 13.5h10v7H7z" S/>' },
        "share": { outline: '<circle cx="18" cy="5.5" r="2.5" S/><circle cx="6" cy="12" r="2.5" S/><circle cx="18" cy="18.5" r="2.5" S/><path d="M8.2 10.8l7.6-4 M8.2 13.2l7.6 4" S/>' },
        "check": { outline: '<path d="M5 12.5l4.5 4.5L19 7.5" S/>' },
        "add": { outline: '<path d="M12 5v14 M5 12h14" S/>' },
        "search": { outline: '<circle cx="10.5" cy="10.5" r="6" S/><path d="M15 15l5.5 5.5" S/>' },
        "delete": { outline: '<path d="M4 6.5h16 M9.5 6.5V4h5v2.5 M6 6.5l1 14h10l1-14 M10 10.5v6 M14 10.5v6" S/>' },
        "edit": { outline: '<path d="M4 20h4L19 9l-4-4L4 16z M13 7l4 4" S/>' },
        "save": { outline: '<path d="M5 3.5h11l3.5 3.5v13.5h-15z M8 3.5v5h7v-5 M8 20.5v-6h8v6" S/>' },
        "more": { outline: '<circle cx="12" cy="5" r="1.7" F/><circle cx="12" cy="12" r="1.7" F/><circle cx="12" cy="19" r="1.7" F/>' }
    })

    readonly property string stroke: ' fill="none" stroke="%c" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"'
    readonly property string fill: ' fill="%c" fill-rule="evenodd"'

    // The image address of icon `name`, in `color` (its alpha is ignored: use the
    // item's opacity). Empty for an unknown name.
    function url(name, filled, color) {
        const shape = shapes[name]
        if (!shape) {
            console.warn("Icône inconnue :", name)
            return ""
        }
        const body = (filled && shape.filled) ? shape.filled : shape.outline
        const rgb = "rgb(" + Math.round(color.r * 255) + "," + Math.round(color.g * 255) + ","
                + Math.round(color.b * 255) + ")"
        const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">'
                + body.replace(/ S\//g, stroke + "/").replace(/ F\//g, fill + "/").replace(/%c/g, rgb)
                + '</svg>'
        return "data:image/svg+xml;utf8," + encodeURIComponent(svg)
    }
}
