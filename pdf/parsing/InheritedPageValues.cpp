/*
 * Reads a page's inherited values (MediaBox, CropBox, Rotate and what a reader shows) by having
 * InheritedPageEntry climb the page tree through the parser's node cache. Query and InheritedBox
 * pass the climb's result to ReportBrokenChain. ReadRectangle decides whether a value is a box,
 * and InheritedBox hands it to the climb as the acceptor, so a box that does not read is passed
 * over and the next one up is tried. MediaBox and Rotation build on these, Shown joins them into a
 * ShownArea, and ShownArea turns that area into shown sizes and a matrix.
 */
#include "pdf/parsing/InheritedPageValues.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/InheritedPageEntry.h"
#include "pdf/parsing/PDFParser.h"

#include <algorithm>
#include <cmath>

namespace {

// eFound and eAbsent pass silently; a looping or too deep chain writes a message, an unreadable
// node only a note.
void ReportBrokenChain(InheritedPageEntry::EResult inResult, const std::string& inKey)
{
    if (inResult == InheritedPageEntry::eBrokenChain)
        TraceMessage("InheritedPageValues::Query, the Parent chain of the page loops or is deeper than %d, %s not "
                     "found",
                     InheritedPageEntry::kMaxParentSteps, inKey.c_str());
    // The page was read, so it takes nothing else from that node (PDFParser::ParsePage): the
    // readers' default stands, and the line must not stand as the reason of a later failure.
    if (inResult == InheritedPageEntry::eUnreadableNode)
        TraceNote("InheritedPageValues::Query, a node above the page cannot be read, %s taken as absent",
                  inKey.c_str());
}

bool NumberOf(PDFObject* inValue, double& outNumber)
{
    // Integers are widened to double; any other type leaves outNumber untouched and gives false.
    if (inValue->GetType() == PDFObject::ePDFObjectInteger)
        outNumber = static_cast<double>(static_cast<PDFInteger*>(inValue)->GetValue());
    else if (inValue->GetType() == PDFObject::ePDFObjectReal)
        outNumber = static_cast<PDFReal*>(inValue)->GetValue();
    else
        return false;
    return true;
}

// Only eBoxUnusable is logged; the reading comes back unchanged so callers can return it directly.
InheritedPageValues::EBox Refused(InheritedPageValues::EBox inReading, const std::string& inKey)
{
    if (inReading == InheritedPageValues::eBoxUnusable)
        TraceMessage("InheritedPageValues::ReadRectangle, the %s of the page has no finite size", inKey.c_str());
    return inReading;
}

} // namespace

PDFObject* InheritedPageValues::Query(PDFParser* inParser, PDFDictionary* inPage, const std::string& inKey)
{
    RefCountPtr<PDFObject> value;
    // The climb's result only chooses the trace line; the caller gets whatever Find left in value.
    ReportBrokenChain(InheritedPageEntry::Find(inParser, inPage, inKey, value, &inParser->GetPageTreeNodeCache()),
                      inKey);
    // Detach hands the held reference to the caller, which makes the returned object a new
    // reference.
    return value.Detach();
}

InheritedPageValues::EBox InheritedPageValues::ReadRectangle(PDFParser* inParser, PDFObject* inValue,
                                                             PDFRectangle& outBox)
{
    if (!inValue || inValue->GetType() != PDFObject::ePDFObjectArray)
        return eBoxNone;
    PDFArray* array = static_cast<PDFArray*>(inValue);
    if (array->GetLength() != 4)
        return eBoxNone;
    double values[4];
    for (uint32_t i = 0; i < 4; ++i) {
        RefCountPtr<PDFObject> element(inParser ? inParser->ResolveArrayElement(array, i) : array->QueryObject(i));
        if (!element || !NumberOf(element.GetPtr(), values[i]))
            return eBoxNone;
    }
    // Readers take [0 0 0 0] for no box at all, and the next one up the tree (or Letter) instead.
    if (values[0] == 0 && values[1] == 0 && values[2] == 0 && values[3] == 0)
        return eBoxNone;
    // Corners may come in either order, so width and height may be negative; only finiteness is
    // checked. For [0 0 1e308 1e308] both sides are finite but their product is infinite, so the
    // box is eBoxUnusable, as is [-1e308 0 1e308 1], whose width is 2e308.
    const double width = values[2] - values[0];
    const double height = values[3] - values[1];
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(width * height))
        return eBoxUnusable;
    outBox = PDFRectangle(values[0], values[1], values[2], values[3]);
    return eBoxRead;
}

InheritedPageValues::EBox InheritedPageValues::InheritedBox(PDFParser* inParser, PDFDictionary* inPage,
                                                            const std::string& inKey, PDFRectangle& outBox)
{
    EBox reading = eBoxNone;
    // Each value the climb offers is read into outBox, and reading keeps the last verdict;
    // eBoxRead and eBoxUnusable both stop the climb, so an unusable box ends the search instead of
    // being passed over.
    const InheritedPageEntry::Acceptor reads = [&](PDFObject* inValue) {
        reading = ReadRectangle(inParser, inValue, outBox);
        return reading != eBoxNone;
    };
    RefCountPtr<PDFObject> value;
    ReportBrokenChain(InheritedPageEntry::FindAccepted(inParser, inPage, inKey, reads, value,
                                                       &inParser->GetPageTreeNodeCache()),
                      inKey);
    // reading is returned, not the climb's result: a broken chain or unreadable node met before
    // any box read gives eBoxNone.
    return Refused(reading, inKey);
}

InheritedPageValues::EBox InheritedPageValues::OwnBox(PDFParser* inParser, PDFDictionary* inPage,
                                                      const std::string& inKey, PDFRectangle& outBox)
{
    // Only the page's own key is resolved, with no climb, so no chain trace can arise here.
    RefCountPtr<PDFObject> value(inParser->ResolveDictionaryValue(inPage, inKey));
    return Refused(ReadRectangle(inParser, value.GetPtr(), outBox), inKey);
}

bool InheritedPageValues::MediaBox(PDFParser* inParser, PDFDictionary* inPage, PDFRectangle& outBox)
{
    const EBox reading = InheritedBox(inParser, inPage, "MediaBox", outBox);
    if (reading == eBoxRead)
        return true;
    // Letter is written even for an unusable box so callers always hold a rectangle; false still
    // fails the page, and Refused has already logged why.
    outBox = PDFRectangle(0, 0, kDefaultWidth, kDefaultHeight);
    if (reading == eBoxUnusable)
        return false;
    // The page is still used, so this must not stand as the reason of a later failure.
    TraceNote("InheritedPageValues::MediaBox, no MediaBox of the page reads, using Letter");
    return true;
}

long long InheritedPageValues::Rotation(PDFParser* inParser, PDFDictionary* inPage)
{
    RefCountPtr<PDFObject> value(Query(inParser, inPage, "Rotate"));
    double degrees = 0;
    // A value beyond 1e9 in size, or with a fraction, counts as 0, which also keeps the cast below
    // in range.
    if (!value || !NumberOf(value.GetPtr(), degrees) || std::fabs(degrees) > 1e9 || degrees != std::floor(degrees))
        return 0;
    long long whole = static_cast<long long>(degrees);
    if (whole % 90 != 0)
        return 0;
    // Folds negative and large turns into 0..359: -90 gives -90 % 360 = -90, +360 = 270, % 360 =
    // 270; 450 gives 90.
    return ((whole % 360) + 360) % 360;
}

namespace {

// The same box with its corners in order: some producers write the upper-right corner first.
PDFRectangle Normalized(const PDFRectangle& inBox)
{
    return PDFRectangle(std::min(inBox.LowerLeftX, inBox.UpperRightX), std::min(inBox.LowerLeftY, inBox.UpperRightY),
                        std::max(inBox.LowerLeftX, inBox.UpperRightX), std::max(inBox.LowerLeftY, inBox.UpperRightY));
}

bool IsTurned(long long inRotation)
{
    return inRotation == 90 || inRotation == 270;
}

} // namespace

bool InheritedPageValues::Shown(PDFParser* inParser, PDFDictionary* inPage, ShownArea& outArea)
{
    // A fresh ShownArea, so nothing from an earlier call survives in fields this call does not
    // reach.
    outArea = ShownArea();
    PDFRectangle media;
    if (!MediaBox(inParser, inPage, media))
        return false;
    outArea.box = Normalized(media);
    outArea.rotation = Rotation(inParser, inPage);
    PDFRectangle crop;
    // An unusable CropBox fails the page; with none, the normalized MediaBox and rotation already
    // set are the answer.
    switch (InheritedBox(inParser, inPage, "CropBox", crop)) {
    case eBoxUnusable:
        return false;
    case eBoxNone:
        return true;
    case eBoxRead:
        break;
    }
    crop = Normalized(crop);
    // Readers show the part of the CropBox that lies on the MediaBox; for one beside it the
    // MediaBox is taken.
    PDFRectangle cut(std::max(crop.LowerLeftX, outArea.box.LowerLeftX), std::max(crop.LowerLeftY, outArea.box.LowerLeftY),
                     std::min(crop.UpperRightX, outArea.box.UpperRightX),
                     std::min(crop.UpperRightY, outArea.box.UpperRightY));
    // MediaBox 0 0 612 792 and CropBox 500 700 800 900 cut to 500 700 612 792. CropBox 700 0 900
    // 100 gives a LowerLeftX of 700, above the UpperRightX of 612, so the MediaBox stays.
    if (cut.LowerLeftX < cut.UpperRightX && cut.LowerLeftY < cut.UpperRightY)
        outArea.box = cut;
    return true;
}

const char* InheritedPageValues::UnreadableSource(PDFParser* inParser, PDFDictionary* inPage, uint32_t& outNodeID)
{
    // Most pages have no such node above them: that climb reads no box.
    static const InheritedPageEntry::Visitor scUp = [](PDFDictionary*) { return false; };
    InheritedPageEntry::NodeCache& nodes = inParser->GetPageTreeNodeCache();
    // The visitor never answers true, so this climb walks the whole chain and reads no box; only
    // an unreadable node above the page goes on to the second climb.
    if (InheritedPageEntry::Climb(inParser, inPage, scUp, &nodes, &outNodeID) != InheritedPageEntry::eUnreadableNode)
        return nullptr;
    static const std::string scMediaBox = "MediaBox", scResources = "Resources";
    bool hasBox = false;
    bool hasResources = false;
    // Stops once both a MediaBox that reads and Resources are found below the unreadable node, so
    // reaching that node means at least one is missing. With the box found, Resources is named;
    // otherwise MediaBox is named, even when Resources is missing too.
    const InheritedPageEntry::EResult result = InheritedPageEntry::Climb(
        inParser, inPage,
        [&](PDFDictionary* inNode) {
            PDFRectangle box;
            hasResources = hasResources || inNode->Exists(scResources);
            if (!hasBox && inNode->Exists(scMediaBox)) {
                RefCountPtr<PDFObject> value(inParser->ResolveDictionaryValue(inNode, scMediaBox));
                // An unusable box counts as present too, since only eBoxNone is passed over.
                hasBox = ReadRectangle(inParser, value.GetPtr(), box) != eBoxNone;
            }
            return hasBox && hasResources;
        },
        &nodes, &outNodeID);
    if (result != InheritedPageEntry::eUnreadableNode)
        return nullptr;
    return hasBox ? "Resources" : "MediaBox";
}

double InheritedPageValues::ShownArea::ShownWidth() const
{
    // Box 0 0 612 792 turned by 90 shows 792 wide and 612 high.
    return IsTurned(rotation) ? box.UpperRightY - box.LowerLeftY : box.UpperRightX - box.LowerLeftX;
}

double InheritedPageValues::ShownArea::ShownHeight() const
{
    return IsTurned(rotation) ? box.UpperRightX - box.LowerLeftX : box.UpperRightY - box.LowerLeftY;
}

void InheritedPageValues::ShownArea::UprightMatrix(double (&outMatrix)[6]) const
{
    // A page turned clockwise shows the corner of its box that lands at the bottom left as the
    // origin: x0 y0 unturned, x1 y0 at 90, x1 y1 at 180, x0 y1 at 270.
    const double x0 = box.LowerLeftX;
    const double y0 = box.LowerLeftY;
    const double x1 = box.UpperRightX;
    const double y1 = box.UpperRightY;
    const double matrices[4][6] = {{1, 0, 0, 1, x0, y0}, {0, 1, -1, 0, x1, y0}, {-1, 0, 0, -1, x1, y1}, {0, -1, 1, 0, x0, y1}};
    // (rotation / 90) & 3 keeps the row index within the four rows. At 90 the row {0 1 -1 0 x1 y0}
    // maps upright (u, v) to (x1 - v, y0 + u), so the upright origin lands on x1 y0 and
    // (ShownWidth, 0) lands on x1 y1.
    std::copy(matrices[(rotation / 90) & 3], matrices[(rotation / 90) & 3] + 6, outMatrix);
}
