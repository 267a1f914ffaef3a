#include "pdf/parsing/InheritedPageEntry.h"

#include "pdf/objects/PDFObjectCastPtr.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/PDFParser.h"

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
    outValue = nullptr;
    // Asked for every box and value of every page: the visitor captures one reference, which the
    // function object holds in place rather than in an allocation of its own.
    struct Search {
        PDFParser* parser;
        const std::string& key;
        const Acceptor& accepts;
        RefCountPtr<PDFObject>& value;
    } search{inParser, inKey, inAccepts, outValue};
    return Climb(inParser, inPage, [&search](PDFDictionary* inNode) {
        if (!inNode->Exists(search.key))
            return false;
        search.value = search.parser->ResolveDictionaryValue(inNode, search.key);
        if (!search.accepts || search.accepts(search.value.GetPtr()))
            return true;
        search.value = nullptr;
        return false;
    }, ioNodes);
}

InheritedPageEntry::EResult InheritedPageEntry::Climb(PDFParser* inParser, PDFDictionary* inPage,
                                                      const Visitor& inVisit, NodeCache* ioNodes,
                                                      uint32_t* outUnreadableID)
{
    if (!inParser || !inPage)
        return eAbsent;
    inPage->AddRef();
    RefCountPtr<PDFDictionary> node(inPage);
    // A loop is met again at the id kept last, which is kept anew after 1, 2, 4 ... steps: each
    // step costs the same however deep the tree is, and a loop stops the walk within a few rounds.
    uint32_t kept = 0;
    bool keeping = false;
    int sinceKept = 0;
    int keptSpan = 1;
    for (int steps = 0; node; ++steps) {
        if (inVisit(node.GetPtr()))
            return eFound;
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
        if (keeping && parentID == kept)
            return eBrokenChain;
        if (++sinceKept == keptSpan) {
            kept = parentID;
            keeping = true;
            sinceKept = 0;
            keptSpan *= 2;
        }
        if (ioNodes) {
            auto cached = ioNodes->find(parentID);
            if (cached != ioNodes->end()) {
                node = cached->second;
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
