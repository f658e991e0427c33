/*
 * Publishes a component's Size with a getter returning int and a setter taking double, so the two
 * types disagree.
 */
#include "platform/classes/classes.h"

class TThing : public TComponent {
    T_CLASS(TThing, TComponent)
public:
    int Size() const { return FSize; }
    void SetSize(double value) { FSize = int(value); } // not the getter's type

private:
    int FSize = 0;
};

static const TPublish<TThing> published = TPublish<TThing>().Property("Size", &TThing::Size, &TThing::SetSize);
