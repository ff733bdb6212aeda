pragma Singleton
import QtQuick

// The program's colours and sizes, shared by every screen so that they look alike.
QtObject {
    readonly property color primary: "#0D3B8C"
    readonly property color red: "#D32F2F"
    readonly property color amber: "#FFC107"
    readonly property color window: "#F5F7FA"
    readonly property color orange: "#EF6C00"
    readonly property color green: "#2E7D32"
    readonly property color blue: "#1E88E5"
    readonly property color blueGrey: "#607D8B"

    readonly property color titleBar: primary
    readonly property color titleBarText: "#FFFFFF"
    // Tint behind selected destinations and chips.
    readonly property color primaryContainer: "#DCE4F5"
    readonly property color surface: "#FFFFFF"
    readonly property color text: "#1B1C20"
    readonly property color mutedText: "#5E6270"
    readonly property color outline: "#8E929C"
    readonly property color divider: "#DDE1E7"

    // A site's status by its stored name ("planned", "inProgress", …).
    function siteStatusColor(status: string): color {
        switch (status) {
        case "inProgress": return blue
        case "suspended": return orange
        case "done": return green
        default: return blueGrey
        }
    }

    // An invoice's status by its name (invoiceStatusName: "draft", "late", …).
    function invoiceStatusColor(status: string): color {
        switch (status) {
        case "issued": return blue
        case "partlyPaid": return orange
        case "paid": return green
        case "late": return red
        default: return blueGrey
        }
    }

    // Type scale, in pixels.
    readonly property int largeTitleSize: 22
    readonly property int mediumTitleSize: 16
    readonly property int bodySize: 14
    readonly property int smallSize: 12

    readonly property int titleBarHeight: 56
    readonly property int fieldHeight: 44
    readonly property int fieldRadius: 4
    readonly property int cardRadius: 10
    readonly property int cardMargin: 5
}
