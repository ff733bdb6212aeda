import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A fixed line of the totals panel: the label, then the amount at the right in
// bold. `look` is "plain", "sub" (light background, bold label) or "strong"
// (white on the primary colour, larger amount).
Rectangle {
    id: root

    property string label
    property string amount
    property string look: "plain"

    implicitHeight: row.implicitHeight + (look === "plain" ? 12 : 18)
    color: look === "strong" ? Theme.primary : look === "sub" ? "#EEF2F8" : "transparent"
    radius: look === "strong" ? 4 : 0

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: root.label
            font.pixelSize: Theme.bodySize
            font.bold: root.look !== "plain"
            color: root.look === "strong" ? Theme.titleBarText : Theme.text
            elide: Label.ElideRight
        }
        Label {
            text: root.amount
            font.pixelSize: root.look === "strong" ? 17 : 14
            font.bold: true
            color: root.look === "strong" ? Theme.titleBarText : Theme.text
        }
    }
}
