#version 120

// Low mist: thin sunlit banks that settle in the valleys and on the lower
// slopes, fade out over the sea and on the high ground, thin out near the
// eye and far off, and fade softly into the ground they lie on.
uniform sampler2D dtexture;
uniform sampler2D Ztexture;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
uniform float clouds_col;
uniform float y_cloud_shadow;
uniform float top_cloud_light;
varying vec3 eye;
varying vec2 uv;
varying float atlasLeft;
varying float heightInPuff;
varying float size;
varying vec3 view;
varying float lowland;  // fog.vert
varying float silver;

// Distance along the view axis of a window depth, by the projection in use.
float eyeDistance(float d)
{
    return gl_ProjectionMatrix[3][2] / ((d * 2.0 - 1.0) + gl_ProjectionMatrix[2][2]);
}

// How much of the bank lies in front of the scene: it fades in over a good
// part of its own depth (persp.x x scale of its size), so that it meets the
// ground without an edge.
float softness()
{
    float scene = eyeDistance(texture2D(Ztexture, gl_FragCoord.xy / rozm).r);
    float puff = eyeDistance(gl_FragCoord.z);
    return clamp((abs(scene) - abs(puff)) / (size * persp.x * scale), 0.0, 1.0);
}

// Lit by the sun from above, a little greyer underneath, glowing where it
// stands in front of the sun.
vec3 mistLight(vec3 tex)
{
    float top = mix(mix(y_cloud_shadow, 1.0, 0.6), 1.0, heightInPuff) * top_cloud_light;
    return tex * clouds_col * max(top, 0.3) * 0.92 + vec3(1.0, 0.95, 0.8) * silver * clouds_col;
}

void main()
{
    // The picture turns inside the quad: only its round middle is used, so
    // that neither the quad's edges nor the atlas neighbours ever show.
    float round = smoothstep(0.5, 0.36, length(uv - 0.5));
    if (round <= 0.0)
        discard;
    vec4 t = texture2D(dtexture, vec2(atlasLeft + clamp(uv.x, 0.02, 0.98) * 0.25, uv.y));
    float dist = length(eye);
    float near = smoothstep(60.0, 500.0, dist);
    float far = 1.0 - 0.8 * smoothstep(2500.0, 12000.0, dist);
    // A low layer is deep seen along the ground and thin seen from above.
    float steep = abs(normalize(view).y);
    float layer = mix(1.0, 0.35, smoothstep(0.1, 0.6, steep));
    float alpha = t.a * round * 0.25 * lowland * softness() * near * far * layer;
    gl_FragColor = vec4(mistLight(t.rgb), alpha);
}
