#include "remix/RemixFader.h"

RemixFader::RemixFader(Renderer* renderer) : renderer(renderer) {}

RemixFader::~RemixFader() = default;

void RemixFader::init()
{
    depth = 50.0f;
    columns = 50;
    rows = 50;
    halfWidth = 0.5f;
    halfHeight = 0.5f;
    textureScale = 1.0f;
    time = 0.0;
}

void RemixFader::render(EngineObject*, int) {}

void RemixFader::update(double dt)
{
    if (running)
        time += dt;
}

void RemixFader::setTexture(SmartPtr<RenderTarget> newTexture)
{
    texture = newTexture;
}
