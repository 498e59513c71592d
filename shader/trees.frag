#version 120

// Far trees: the atlas picture lit by the sun, darkened by cloud shadows,
// fading in where the near tree models end (the light and the fog come
// from the sheet's corners).
uniform sampler2D dtexture;
uniform float treelodalpha;
varying vec2 uv;
varying float dist;
varying vec3 scale;
varying vec3 add;

void main()
{
    vec4 t = texture2D(dtexture, uv);
    float fadeIn = smoothstep(treelodalpha * 0.8, treelodalpha, dist);
    if (t.a * fadeIn < 0.5)
        discard;
    gl_FragColor = vec4(t.rgb * scale + add, 1.0);
}
