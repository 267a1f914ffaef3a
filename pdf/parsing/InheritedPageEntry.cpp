#include "pdf/parsing/InheritedPageEntry.h"

#include "pdf/objects/PDFObjectCastPtr.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/PDFParser.h"

#include <algorithm>

InheritedPageEntry::EResult InheritedPageEntry::Find(PDFParser* inParser, PDFDictionary* inPage,
                                                     const std::string& inKey, RefCountPtr<PDFObject>& outValue,
                                                     NodeCache* ioNodes)
{
    return FindAccepted(inParser, inPage, inKey, nullptr, outValue, ioNodes);
}

InheritedPageEntry::EResult InheritedPageEntry::FindAccepted(PDFParser* inParser, PDFDictionary* inPage,
                                                             const std::string& inKey, const Acceptor& inAccepts,
                                                             RefCountPtr<PDFObject>& outValue, NodeCache* ioNodes)
{
    return Climb(inParser, inPage, &inKey, inAccepts, outValue, ioNodes);
}

InheritedPageEntry::EResult InheritedPageEntry::CheckChain(PDFParser* inParser, PDFDictionary* inPage,
                                                           uint32_t& outUnreadableID, NodeCache* ioNodes)
{
    RefCountPtr<PDFObject> none;
    return Climb(inParser, inPage, nullptr, nullptr, none, ioNodes, &outUnreadableID);
}

InheritedPageEntry::EResult InheritedPageEntry::Climb(PDFParser* inParser, PDFDictionary* inPage,
                                                      const std::string* inKey, const Acceptor& inAccepts,
                                                      RefCountPtr<PDFObject>& outValue, NodeCache* ioNodes,
                                                      uint32_t* outUnreadableID)
{
    outValue = nullptr;
    if (!inParser || !inPage)
        return eAbsent;
    inPage->AddRef();
    RefCountPtr<PDFDictionary> node(inPage);
    // The ids met on the way up; a chain is a few links long, so a look through them costs less
    // than a set would.
    uint32_t visited[kMaxParentSteps];
    int visitedCount = 0;
    for (int steps = 0; node; ++steps) {
        if (inKey && node->Exists(*inKey)) {
            outValue = inParser->ResolveDictionaryValue(node.GetPtr(), *inKey);
            if (!inAccepts || inAccepts(outValue.GetPtr()))
                return eFound;
            outValue = nullptr;
        }
        static const std::string scParent = "Parent";
        RefCountPtr<PDFObject> parent(node->QueryDirectObject(scParent));
        if (!parent)
            return eAbsent;
        if (steps >= kMaxParentSteps)
            return eBrokenChain;
        if (parent->GetType() != PDFObject::ePDFObjectIndirectObjectReference) {
            // A Parent written in place has no id to remember; the step cap still bounds the walk.
            // Anything but a dictionary ends it.
            node = PDFObjectCastPtr<PDFDictionary>(parent.Detach()).Detach();
            continue;
        }
        uint32_t parentID = static_cast<PDFIndirectObjectReference*>(parent.GetPtr())->GetObjectID();
        if (std::find(visited, visited + visitedCount, parentID) != visited + visitedCount)
            return eBrokenChain;
        visited[visitedCount++] = parentID;
        if (ioNodes) {
            auto kept = ioNodes->find(parentID);
            if (kept != ioNodes->end()) {
                node = kept->second;
                continue;
            }
        }
        RefCountPtr<PDFObject> read(inParser->ParseObjectByID(parentID));
        // A node the file holds but that does not read may hold what the page takes from it: the
        // page is not to be read as if it had none. One the file does not hold is no node.
        if (!read && inParser->HoldsObject(parentID)) {
            if (outUnreadableID)
                *outUnreadableID = parentID;
            return eUnreadableNode;
        }
        node = PDFObjectCastPtr<PDFDictionary>(read.Detach()).Detach();
        if (node && ioNodes && ioNodes->size() < kMaxKeptNodes)
            ioNodes->emplace(parentID, node);
    }
    return eAbsent;
}
