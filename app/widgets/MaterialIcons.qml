pragma Singleton
import QtQml

// The icon font (assets/fonts/MaterialIcons-Regular.ttf, registered with each
// engine by prepareEngine) and the code points of the icons the program draws,
// by Material name. Icons are looked up here rather than drawn through the
// font's ligatures: a name missing from the font would then be drawn spelled
// out, and so would every name once a capitalisation (a button's upper case)
// reaches the text.
//
// To use another icon, add its line: its name and code point are those of the
// font's style sheet (Debian package fonts-material-design-icons-iconfont), e.g.
//     grep '"receipt_long":' /usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss
QtObject {
    readonly property string family: "Material Icons"

    readonly property var codePoints: ({
        "add": 0xe145,
        "add_a_photo": 0xe439,
        "arrow_back": 0xe5c4,
        "arrow_drop_down": 0xe5c5,
        "assignment": 0xe85d,
        "backup": 0xe864,
        "broken_image": 0xe3ad,
        "build": 0xe869,
        "calendar_today": 0xe935,
        "chat": 0xe0b7,
        "check": 0xe5ca,
        "check_circle": 0xe86c,
        "chevron_left": 0xe5cb,
        "chevron_right": 0xe5cc,
        "close": 0xe5cd,
        "construction": 0xea3c,
        "content_copy": 0xe14d,
        "delete": 0xe872,
        "description": 0xe873,
        "edit": 0xe3c9,
        "first_page": 0xe5dc,
        "folder_open": 0xe2c8,
        "image": 0xe3f4,
        "inventory_2": 0xe1a1,
        "language": 0xe894,
        "last_page": 0xe5dd,
        "local_shipping": 0xe558,
        "mail": 0xe158,
        "more_vert": 0xe5d4,
        "people": 0xe7fb,
        "person_add": 0xe7fe,
        "person_outline": 0xe7ff,
        "person_search": 0xf106,
        "phone": 0xe0cd,
        "picture_as_pdf": 0xe415,
        "playlist_add": 0xe03b,
        "print": 0xe8ad,
        "receipt": 0xe8b0,
        "receipt_long": 0xef6e,
        "refresh": 0xe5d5,
        "restore": 0xe8b3,
        "save": 0xe161,
        "schedule": 0xe8b5,
        "search": 0xe8b6,
        "send": 0xe163,
        "settings": 0xe8b8,
        "share": 0xe80d,
        "shopping_cart": 0xe8cc,
        "storefront": 0xea12,
        "support_agent": 0xf0e2,
        "system_update": 0xe62a,
        "trending_up": 0xe8e5,
        "upload": 0xf09b,
        "verified": 0xef76,
        "visibility": 0xe8f4
    })

    // The character that draws icon `name`; empty, with a warning, for a name
    // missing above.
    function glyph(name: string): string {
        const codePoint = codePoints[name]
        if (codePoint === undefined) {
            console.warn("Icône inconnue :", name)
            return ""
        }
        return String.fromCodePoint(codePoint)
    }
}
