import QtQuick
import QtQuick.Controls
import Velmor

// The amount at the right of a quote line or of a line of the totals, or, while
// the number typed beside it cannot be read, why (in the error colour).
Label {
    id: root

    property string amount
    property string error

    horizontalAlignment: Text.AlignRight
    text: error !== "" ? error : amount
    font.pixelSize: error !== "" ? Theme.smallSize : Theme.bodySize
    font.weight: Font.DemiBold
    color: error !== "" ? Theme.red : Theme.text
    elide: error !== "" ? Label.ElideRight : Label.ElideLeft
}
