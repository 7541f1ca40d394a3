#pragma once

#include "core/Object.h"
#include "core/String.h"

// A connection by name from one node's field to another's; the scene binds it once the
// named nodes exist.
class OneRoute : public Object {
public:
    OneRoute() = default;
    OneRoute(const String& fromNode, const String& fromField, const String& toNode, const String& toField)
        : fromNode(fromNode), fromField(fromField), toNode(toNode), toField(toField)
    {
    }

    const String& getFromNode() const { return fromNode; }
    const String& getFromField() const { return fromField; }
    const String& getToNode() const { return toNode; }
    const String& getToField() const { return toField; }
    void setFromNode(const String& value) { fromNode = value; }
    void setFromField(const String& value) { fromField = value; }
    void setToNode(const String& value) { toNode = value; }
    void setToField(const String& value) { toField = value; }

    // Record: the four names in field order.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

private:
    String fromNode;
    String fromField;
    String toNode;
    String toField;
};
