import QtQuick
import QtQuick.Controls
import Velmor

// A heading inside a form: medium title size, primary colour, semi-bold, with
// 18 units above and 6 below.
Label {
    topPadding: 18
    bottomPadding: 6
    font.pixelSize: Theme.mediumTitleSize
    font.weight: 600
    color: Theme.primary
    wrapMode: Label.Wrap
}
