import QtQuick
import QtQuick.Controls

// A heading inside a form: medium title, primary colour, semi-bold.
Label {
    topPadding: 18
    bottomPadding: 6
    font.pixelSize: 16
    font.weight: 600
    color: "#0D3B8C"
}
