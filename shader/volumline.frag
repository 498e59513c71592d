#version 150 compatibility

// The strip shaded from the spark texture: across the strip it reads the
// texture's width, along it the caps.
uniform sampler2D shadingTex;
in vec2 shadeUv;
in vec4 colour;
void main()
{
    vec4 t = texture2D(shadingTex, shadeUv);
    gl_FragColor = t * colour;
}
