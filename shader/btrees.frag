#version 120

// Only the atlas's cut-out counts; nearer than the model range the models cast.
uniform sampler2D dtexture;
uniform float treelodalpha;
varying vec2 uv;
varying float dist;
void main()
{
    if (texture2D(dtexture, uv).a < 0.5 || dist < treelodalpha * 0.8)
        discard;
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
